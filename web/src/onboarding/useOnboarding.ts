// Whether this window shows the first-run wizard: at start, until it has been finished or skipped.
import { useMemo, useState } from "react";
import { markOnboardingSeen, onboardingSeen } from "./onboardingSeen";

export function useOnboarding() {
  const [open, setOpen] = useState(() => !onboardingSeen());
  const operations = useMemo(
    () => ({
      finishOnboarding: () => {
        markOnboardingSeen();
        setOpen(false);
      },
      reopen: () => setOpen(true),
    }),
    [],
  );
  return { open, ...operations };
}
