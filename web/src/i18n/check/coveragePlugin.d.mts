import type { Plugin } from "vite";
export function languageCoverage(): Plugin;
