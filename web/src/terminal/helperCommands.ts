// Core commands the terminal's links and input-method log use; their failures are ignored.
import { invoke } from "../bridge";

const ignore = () => {};

export const openExternal = (target: string) => void invoke<void>("open_external", { target }).catch(ignore);
export const imeDebugLog = (line: string) => void invoke<void>("ime_debug_log", { line }).catch(ignore);
