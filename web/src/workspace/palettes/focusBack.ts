// A closed palette hands the keyboard back to the terminal, unless something else took it meanwhile.

export function focusBackLater(restore: () => void): void {
  requestAnimationFrame(() => {
    const focused = document.activeElement;
    if (!focused || focused === document.body) restore();
  });
}
