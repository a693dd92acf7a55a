// Controls the profile tabs share: a number stepper, a slider with its value, a colour input.
import { useRef, useState } from "react";
import { normalizeColor } from "./colors";

/** A whole number between min and max; typed numbers are clamped, anything else ignored. */
export function Stepper({
  value,
  min,
  max,
  label,
  unit,
  onChange,
  L,
}: {
  value: number;
  min: number;
  max: number;
  label: string;
  unit?: string;
  onChange(value: number): void;
  L(ja: string, en: string): string;
}) {
  const set = (next: number) => onChange(Math.min(max, Math.max(min, Math.round(next))));
  return (
    <span className="settings-stepper">
      <input
        type="number"
        aria-label={label}
        min={min}
        max={max}
        value={value}
        onChange={(e) => {
          const typed = e.target.valueAsNumber;
          if (Number.isFinite(typed)) set(typed);
        }}
      />
      {unit && <span className="settings-unit">{unit}</span>}
      <button type="button" title={L("大きくする", "Increase")} disabled={value >= max} onClick={() => set(value + 1)}>
        ▲
      </button>
      <button type="button" title={L("小さくする", "Decrease")} disabled={value <= min} onClick={() => set(value - 1)}>
        ▼
      </button>
    </span>
  );
}

export function Slider({
  value,
  min,
  max,
  step,
  label,
  shown,
  onChange,
}: {
  value: number;
  min: number;
  max: number;
  step: number;
  label: string;
  shown: string;
  onChange(value: number): void;
}) {
  return (
    <span className="settings-slider">
      <input
        type="range"
        aria-label={label}
        min={min}
        max={max}
        step={step}
        value={value}
        onChange={(e) => onChange(Number(e.target.value))}
      />
      <span className="settings-slider-value">{shown}</span>
    </span>
  );
}

export const percent = (fraction: number) => `${Math.round(fraction * 100)}%`;

/**
 * A colour well and a text field. A text that is a colour applies at once, normalised; an empty
 * field applies the empty value; anything else is marked invalid and not applied. While typing,
 * outside changes do not overwrite the field; on leaving it shows the stored value again.
 */
export function ColorInput({
  value,
  fallback,
  label,
  onChange,
}: {
  value: string;
  fallback: string;
  label: string;
  onChange(value: string): void;
}) {
  const [typing, setTyping] = useState<string | null>(null);
  const text = typing ?? value;
  const invalid = text.trim() !== "" && normalizeColor(text) === null;
  return (
    <span className="settings-color">
      <input
        type="color"
        aria-label={label}
        value={normalizeColor(value) ?? fallback}
        onChange={(e) => onChange(normalizeColor(e.target.value) ?? "")}
      />
      <input
        type="text"
        className={invalid ? "settings-color-text settings-invalid" : "settings-color-text"}
        aria-label={`${label} (#rrggbb)`}
        aria-invalid={invalid}
        placeholder={fallback}
        value={text}
        onFocus={() => setTyping(value)}
        onBlur={() => setTyping(null)}
        onChange={(e) => {
          const typed = e.target.value;
          setTyping(typed);
          if (!typed.trim()) onChange("");
          else {
            const colour = normalizeColor(typed);
            if (colour) onChange(colour);
          }
        }}
      />
    </span>
  );
}

/** A button that opens a file chooser and hands over the chosen file. */
export function FileChooserButton({
  label,
  accept,
  className,
  onFile,
}: {
  label: string;
  accept: string;
  className?: string;
  onFile(file: File): void;
}) {
  const chooser = useRef<HTMLInputElement>(null);
  return (
    <>
      <button type="button" onClick={() => chooser.current?.click()}>
        {label}
      </button>
      <input
        ref={chooser}
        type="file"
        accept={accept}
        className={className}
        hidden
        onChange={(e) => {
          const file = e.target.files?.[0];
          e.target.value = "";
          if (file) onFile(file);
        }}
      />
    </>
  );
}
