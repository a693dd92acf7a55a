import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent as ReactKeyboardEvent, type SyntheticEvent } from "react";
import { createPortal } from "react-dom";
import { useL } from "../../i18n/LangProvider";
import { TabIcon } from "../../settings/TabIcon";
import type { Profile } from "../../settings/settingsRecords";
import { movedCursor, PICKER_MAX_HEIGHT, placePicker, type PickerPlacement } from "./pickerPlacement";
import { shownProfileName } from "../../settings/profileStore";

export interface ProfilePickerProps {
  value: string;
  /** In display order. */
  profiles: readonly Profile[];
  onChange(profileId: string): void;
  className?: string;
  title: string;
}

/** Presses, double presses and drags on the picker stay with it, so a pane header behind does not react. */
const keepHere = (event: SyntheticEvent) => event.stopPropagation();

/** A button with the profile's icon and name that opens a filterable list of the profiles. */
export function ProfilePicker({ value, profiles, onChange, className, title }: ProfilePickerProps) {
  const { L } = useL();
  const [open, setOpen] = useState(false);
  const [filter, setFilter] = useState("");
  const [cursor, setCursor] = useState(0);
  const [placement, setPlacement] = useState<PickerPlacement>();
  const buttonRef = useRef<HTMLButtonElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const focusBefore = useRef<Element | null>(null);

  const current = profiles.find((p) => p.id === value);
  const needle = filter.toLowerCase();
  const shown = profiles.filter((p) => shownProfileName(p.name).toLowerCase().includes(needle));

  const close = () => {
    setOpen(false);
    setFilter("");
    const before = focusBefore.current;
    focusBefore.current = null;
    if (before instanceof HTMLElement && before.isConnected && before !== document.body) before.focus();
    else buttonRef.current?.focus();
  };
  const choose = (profile: Profile | undefined) => {
    if (!profile) return;
    close();
    if (profile.id !== value) onChange(profile.id);
  };

  const place = (measured?: number) => {
    const box = buttonRef.current?.getBoundingClientRect();
    if (!box) return;
    setPlacement(placePicker(box, { width: window.innerWidth, height: window.innerHeight }, profiles.length, measured));
  };
  useLayoutEffect(() => {
    if (!open) return;
    place(listRef.current?.offsetHeight || undefined);
    const onResize = () => place(listRef.current?.offsetHeight || undefined);
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
    // Placed when it opens and when the window changes, with the list's height measured each time.
  }, [open]);

  const closeRef = useRef(close);
  closeRef.current = close;
  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      const target = event.target as Node;
      if (!listRef.current?.contains(target) && !buttonRef.current?.contains(target)) closeRef.current();
    };
    document.addEventListener("mousedown", onPress, true);
    return () => document.removeEventListener("mousedown", onPress, true);
  }, [open]);

  const onKeyDown = (event: ReactKeyboardEvent<HTMLInputElement>) => {
    const step = event.key === "ArrowDown" ? 1 : event.key === "ArrowUp" ? -1 : 0;
    if (step !== 0) setCursor((c) => movedCursor(c, step, shown.length));
    else if (event.key === "Enter") choose(shown[cursor]);
    else if (event.key === "Escape") close();
    else return;
    event.preventDefault();
    event.stopPropagation();
  };

  return (
    <>
      <button
        ref={buttonRef}
        type="button"
        className={`profile-picker ${className ?? ""}`}
        title={title}
        aria-haspopup="listbox"
        aria-expanded={open}
        draggable={false}
        onMouseDown={(event) => {
          keepHere(event);
          if (!open) focusBefore.current = document.activeElement;
        }}
        onDoubleClick={keepHere}
        onDragStart={(event) => {
          event.preventDefault();
          event.stopPropagation();
        }}
        onClick={() => (open ? close() : (setCursor(0), setOpen(true)))}
      >
        {current && <TabIcon icon={current.settings.icon} size={13} />}
        <span className="profile-picker-name">{shownProfileName(current?.name ?? "")}</span>
        <span className="profile-picker-caret" aria-hidden="true">▾</span>
      </button>
      {open &&
        createPortal(
          <div
            ref={listRef}
            className="profile-picker-list"
            style={{ position: "fixed", maxHeight: PICKER_MAX_HEIGHT, ...placement }}
            onMouseDown={keepHere}
            onDoubleClick={keepHere}
          >
            <input
              className="profile-picker-filter"
              autoFocus
              value={filter}
              placeholder={L("絞り込む", "Filter")}
              aria-label={L("プロファイルを絞り込む", "Filter profiles")}
              onChange={(event) => {
                setFilter(event.target.value);
                setCursor(0);
              }}
              onKeyDown={onKeyDown}
            />
            <div role="listbox" className="profile-picker-options">
              {shown.length === 0 && <div className="profile-picker-empty">{L("見つかりません", "No matches")}</div>}
              {shown.map((profile, index) => (
                <div
                  key={profile.id}
                  role="option"
                  aria-selected={index === cursor}
                  className={index === cursor ? "profile-picker-option profile-picker-cursor" : "profile-picker-option"}
                  onMouseEnter={() => setCursor(index)}
                  onMouseDown={(event) => {
                    event.preventDefault();
                    choose(profile);
                  }}
                >
                  <TabIcon icon={profile.settings.icon} size={13} />
                  <span className="profile-picker-name">{shownProfileName(profile.name)}</span>
                  <span className="profile-picker-check">{profile.id === value ? "✓" : ""}</span>
                </div>
              ))}
            </div>
          </div>,
          document.body,
        )}
    </>
  );
}
