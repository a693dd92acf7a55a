// Runs in the first instance: answers with the folder that a later launch hands over, which the
// application sends to the page as the "open-dir" event.
return await new Promise((resolve) => {
  tapEvents((event, payload) => event === 'open-dir' && resolve(payload));
  setTimeout(() => resolve('no open-dir event within 300 s'), 300_000);
});
