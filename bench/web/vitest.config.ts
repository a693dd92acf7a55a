import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

const repoRoot = fileURLToPath(new URL("../..", import.meta.url));

// One long run that prints its figures as it goes; every wait inside it has its own bound.
export default defineConfig({
  root: repoRoot,
  test: {
    include: ["bench/web/browser.bench.ts"],
    environment: "node",
    pool: "forks",
    testTimeout: 30 * 60_000,
    hookTimeout: 60_000,
    disableConsoleIntercept: true,
  },
});
