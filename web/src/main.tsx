import { createRoot } from "react-dom/client";
import { App } from "./App";
import * as bridge from "./bridge";

bridge.connect();
// A handle on the bridge for end-to-end tests and the developer console.
(window as unknown as { __ORMAVEL_BRIDGE__: typeof bridge }).__ORMAVEL_BRIDGE__ = bridge;

createRoot(document.getElementById("root")!).render(<App />);
