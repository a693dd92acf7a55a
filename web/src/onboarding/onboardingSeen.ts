// Whether the first-run wizard has been finished or skipped, kept in page storage.

export const ONBOARDING_SEEN_KEY = "ormavel.onboarding-seen.v1";

/** A storage that cannot be read counts as seen, so the wizard never comes up on every start. */
export function onboardingSeen(): boolean {
  try {
    return localStorage.getItem(ONBOARDING_SEEN_KEY) === "1";
  } catch {
    return true;
  }
}

export function markOnboardingSeen(): void {
  try {
    localStorage.setItem(ONBOARDING_SEEN_KEY, "1");
  } catch {
    // Without storage the wizard simply shows again next time.
  }
}
