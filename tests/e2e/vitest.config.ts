import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

const repoRoot = fileURLToPath(new URL("../..", import.meta.url));

/** How many test files run at once: ORMAVEL_E2E_JOBS, one when unset or not a positive number. */
function fileJobs(): number {
  const asked = Number(process.env.ORMAVEL_E2E_JOBS ?? "1");
  return Number.isInteger(asked) && asked > 0 ? asked : 1;
}
const jobs = fileJobs();

// The real program and a real browser, each test in its own folders, process group, display and
// buses, so files may run side by side. Deadlines only end a hung program: slow sanitizer builds
// on a machine whose every core is busy still pass.
export default defineConfig({
  root: repoRoot,
  test: {
    include: ["tests/e2e/**/*.e2e.test.ts"],
    environment: "node",
    pool: "forks",
    fileParallelism: jobs > 1,
    maxWorkers: jobs,
    testTimeout: 300_000,
    hookTimeout: 120_000,
    teardownTimeout: 60_000,
    // What every expect.poll() waits for at most, unless a test asks for longer.
    expect: { poll: { timeout: 60_000 } },
  },
});
