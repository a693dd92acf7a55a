// Every fake server listens on a free port of 127.0.0.1 and, when closed, cuts its open connections
// first: a kept-alive or deliberately hung connection would otherwise hold server.close() up forever.

/** Starts server listening; resolves to its port and a close() that ends every open connection. */
export async function listenOnLoopback(server) {
  const sockets = new Set();
  server.on("connection", (socket) => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    port: server.address().port,
    close() {
      for (const socket of sockets) socket.destroy();
      return new Promise((resolve) => server.close(() => resolve()));
    },
  };
}
