import type { ShownGroup } from "./suggestions";

export interface SuggestionListProps {
  groups: readonly ShownGroup[];
  heading: string;
  onPick(text: string): void;
  /** The entries do not take focus on mouse-down, so the input keeps it. */
  keepFocus: boolean;
}

/** Example requests by group; choosing one submits it. */
export function SuggestionList({ groups, heading, onPick, keepFocus }: SuggestionListProps) {
  return (
    <div className="ai-suggestions" data-testid="ai-suggestions">
      <div className="ai-suggestions-heading">{heading}</div>
      {groups.map((group) => (
        <section key={group.label} className="ai-suggestion-group">
          <div className="ai-suggestion-label">{group.label}</div>
          <div className="ai-suggestion-items">
            {group.items.map((item) => (
              <button
                key={item}
                type="button"
                className="ai-suggestion"
                onMouseDown={keepFocus ? (e) => e.preventDefault() : undefined}
                onClick={() => onPick(item)}
              >
                {"✦ " + item}
              </button>
            ))}
          </div>
        </section>
      ))}
    </div>
  );
}
