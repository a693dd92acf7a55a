import { useLayoutEffect, type RefObject } from "react";

const MAX_INPUT_HEIGHT = 96;

/** The one-line request input grows with its text up to its height limit. */
export function useGrowingInput(ref: RefObject<HTMLTextAreaElement | null>, text: string): void {
  useLayoutEffect(() => {
    const input = ref.current;
    if (!input) return;
    input.style.height = "auto";
    input.style.height = `${Math.min(input.scrollHeight, MAX_INPUT_HEIGHT)}px`;
  }, [ref, text]);
}
