import { useState, type CSSProperties } from "react";
import { useL } from "../i18n/LangProvider";
import { groupLabel, recipeGroups, recipeLabel, requiredSlots, slotLabel } from "./recipes";
import type { Recipe } from "./recipeTable";

export interface RecipePickerProps {
  onPick: (recipe: Recipe, values: Record<string, string>) => void;
  onStartGuide?: (guide: string) => void;
}

const FULL_ROW: CSSProperties = { gridColumn: "1 / -1" };

/** The list of recipes by group; a recipe that needs a value asks for it in a row under its entry. */
export function RecipePicker({ onPick, onStartGuide }: RecipePickerProps) {
  const { L } = useL();
  const [openId, setOpenId] = useState<string | null>(null);
  const [input, setInput] = useState("");

  const choose = (recipe: Recipe) => {
    setInput("");
    if (requiredSlots(recipe).length === 0) {
      setOpenId(null);
      onPick(recipe, {});
    } else {
      setOpenId((open) => (open === recipe.id ? null : recipe.id));
    }
  };

  const submit = (recipe: Recipe) => {
    const value = input.trim();
    const [slot] = requiredSlots(recipe);
    if (value === "" || !slot) return;
    setOpenId(null);
    setInput("");
    onPick(recipe, { [slot.name]: value });
  };

  return (
    <div className="recipe-picker ai-suggestions">
      <div className="recipe-picker-heading ai-suggestions-heading">{L("押すと内容を確認してから実行できます", "You can review it before running")}</div>
      {onStartGuide && (
        <button
          type="button"
          className="recipe-entry recipe-guide ai-suggestion"
          title={L("AIエージェント Claude Code の導入から起動までを案内します", "Guides you from installing to launching the Claude Code AI agent")}
          onClick={() => onStartGuide("claude-code")}
        >
          {"★ " + L("Claude Code をはじめる", "Get started with Claude Code")}
        </button>
      )}
      {recipeGroups().map(({ group, intents }) => (
        <section key={group} className="recipe-group ai-suggestion-group">
          <div className="recipe-group-label ai-suggestion-label">{groupLabel(group)}</div>
          <div className="ai-suggestion-items">
            {intents.map((recipe) => {
              const open = openId === recipe.id;
              const [slot] = requiredSlots(recipe);
              return (
                <div key={recipe.id} style={open ? FULL_ROW : undefined}>
                  <button type="button" className="recipe-entry ai-suggestion" aria-expanded={open} onClick={() => choose(recipe)}>
                    {"✦ " + recipeLabel(recipe.id)}
                  </button>
                  {open && slot && (
                    <div className="recipe-args">
                      <input
                        className="ai-input"
                        autoFocus
                        value={input}
                        placeholder={slotLabel(slot.placeholder ?? slot.name)}
                        onChange={(e) => setInput(e.target.value)}
                        onKeyDown={(e) => {
                          if (e.key === "Enter" && !e.nativeEvent.isComposing) {
                            e.preventDefault();
                            submit(recipe);
                          }
                        }}
                      />
                      <button type="button" className="ai-button" onClick={() => submit(recipe)}>
                        {L("決定", "OK")}
                      </button>
                    </div>
                  )}
                </div>
              );
            })}
          </div>
        </section>
      ))}
    </div>
  );
}
