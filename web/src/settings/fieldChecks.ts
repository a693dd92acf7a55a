// Stored records are outside input: each field is kept only when it has the type and range its
// record allows, so one bad value falls back to its default instead of breaking the window.

export type FieldCheck = (value: unknown) => boolean;
export type FieldChecks<T> = { readonly [K in keyof T]-?: FieldCheck };

export const isText: FieldCheck = (v) => typeof v === "string";
export const isNonEmptyText: FieldCheck = (v) => typeof v === "string" && v !== "";
export const isFlag: FieldCheck = (v) => typeof v === "boolean";
export const isNumberIn =
  (min: number, max: number): FieldCheck =>
  (v) =>
    typeof v === "number" && Number.isFinite(v) && v >= min && v <= max;
export const isOneOf =
  (...values: readonly string[]): FieldCheck =>
  (v) =>
    typeof v === "string" && values.includes(v);
export const orNull =
  (check: FieldCheck): FieldCheck =>
  (v) =>
    v === null || check(v);

/** The defaults, with each stored field that passes its check put in. */
export function checkedRecord<T extends object>(defaults: Readonly<T>, checks: FieldChecks<T>, stored: unknown): T {
  const record = { ...defaults } as Record<string, unknown>;
  if (typeof stored !== "object" || stored === null || Array.isArray(stored)) return record as T;
  const fields = stored as Record<string, unknown>;
  for (const [field, check] of Object.entries(checks) as [string, FieldCheck][]) {
    if (check(fields[field])) record[field] = fields[field];
  }
  return record as T;
}
