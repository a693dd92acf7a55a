// Builds the two benchmark pages (xterm.js alone, the minimal terminal) into the benchmark build
// folder (BENCH_BUILD, build-bench by default), where the minimal terminal's server serves them.
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";
import { languageCoverage } from "../../web/src/i18n/check/coveragePlugin.mjs";

const here = (file: string) => fileURLToPath(new URL(file, import.meta.url));

export default defineConfig({
  root: here("pages"),
  base: "./",
  logLevel: "warn",
  // The product's settings code the pages share reads the page's language tables through it.
  plugins: [languageCoverage()],
  build: {
    outDir: fileURLToPath(new URL(`../../${process.env.BENCH_BUILD || "build-bench"}/browser-pages`, import.meta.url)),
    emptyOutDir: true,
    target: "es2022",
    chunkSizeWarningLimit: 2048,
    rollupOptions: { input: { xterm: here("pages/xterm.html"), minimal: here("pages/minimal.html") } },
  },
});
