// Builds the two benchmark pages (xterm.js alone, the minimal terminal) into the benchmark build
// folder (BENCH_BUILD, build-bench by default), where the minimal terminal's server serves them.
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";

const here = (file: string) => fileURLToPath(new URL(file, import.meta.url));

export default defineConfig({
  root: here("pages"),
  base: "./",
  logLevel: "warn",
  build: {
    outDir: fileURLToPath(new URL(`../../${process.env.BENCH_BUILD || "build-bench"}/browser-pages`, import.meta.url)),
    emptyOutDir: true,
    target: "es2022",
    chunkSizeWarningLimit: 2048,
    rollupOptions: { input: { xterm: here("pages/xterm.html"), minimal: here("pages/minimal.html") } },
  },
});
