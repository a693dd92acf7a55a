import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { LangProvider } from "../i18n/LangProvider";
import { applyLanguage, resetLanguageForTest } from "../i18n/language";
import { RecipePicker, type RecipePickerProps } from "./RecipePicker";
import { RECIPES } from "./recipeTable";
import { mountPerTest } from "../testing/mountPerTest";

const view = mountPerTest();

afterEach(() => {
  resetLanguageForTest();
});

const render = (props: RecipePickerProps) =>
  act(() =>
    view.root.render(
      <LangProvider>
        <RecipePicker {...props} />
      </LangProvider>,
    ),
  );

const buttons = () => [...view.host.querySelectorAll("button")];
const entry = (text: string) => {
  const found = buttons().find((b) => b.textContent === text);
  if (!found) throw new Error(`no entry ${text}`);
  return found;
};
const click = (el: HTMLElement) => act(() => el.click());
const argInput = () => view.host.querySelector<HTMLInputElement>(".recipe-args input");
const typeText = (input: HTMLInputElement, value: string) =>
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
const pressEnter = (input: HTMLInputElement, isComposing = false) =>
  act(() => {
    input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, isComposing }));
  });
const recipe = (id: string) => RECIPES.find((r) => r.id === id)!;

describe("RecipePicker", () => {
  it("lists every recipe under its group, after the guide entry when a guide starter is given", () => {
    const onStartGuide = vi.fn();
    render({ onPick: vi.fn(), onStartGuide });
    expect(view.host.querySelector(".recipe-picker-heading")?.textContent).toBe("押すと内容を確認してから実行できます");
    expect([...view.host.querySelectorAll(".recipe-group-label")].map((e) => e.textContent)).toEqual([
      "AIエージェント",
      "ファイル・フォルダ",
      "動画",
      "画像・写真",
      "テキスト",
      "git",
      "調べる",
      "ネット・ダウンロード",
    ]);
    const labels = buttons().map((b) => b.textContent);
    expect(labels[0]).toBe("★ Claude Code をはじめる");
    expect(labels.filter((t) => t?.startsWith("✦ "))).toHaveLength(RECIPES.length);
    click(buttons()[0]);
    expect(onStartGuide).toHaveBeenCalledWith("claude-code");
  });

  it("leaves the guide entry out without a guide starter and follows the page language", async () => {
    await applyLanguage("en");
    render({ onPick: vi.fn() });
    expect(buttons()[0].textContent).toBe("✦ Install Claude Code");
    expect(buttons().some((b) => b.textContent?.startsWith("★"))).toBe(false);
  });

  it("picks a recipe without a required value at once", () => {
    const onPick = vi.fn();
    render({ onPick });
    click(entry("✦ ファイル一覧を見る"));
    expect(onPick).toHaveBeenCalledWith(recipe("list"), {});
    expect(argInput()).toBeNull();
  });

  it("asks for the required value in a full-width row and picks it trimmed", () => {
    const onPick = vi.fn();
    render({ onPick });
    click(entry("✦ フォルダをzipで固める"));
    const input = argInput()!;
    expect(input.placeholder).toBe("フォルダ名");
    expect(document.activeElement).toBe(input);
    expect((entry("✦ フォルダをzipで固める").parentElement as HTMLElement).style.gridColumn).toBe("1 / -1");

    typeText(input, "   ");
    pressEnter(input);
    expect(onPick).not.toHaveBeenCalled();

    typeText(input, " my photos ");
    pressEnter(input, true); // confirming an input-method conversion
    expect(onPick).not.toHaveBeenCalled();
    pressEnter(input);
    expect(onPick).toHaveBeenCalledWith(recipe("zip_folder"), { file: "my photos" });
    expect(argInput()).toBeNull();
  });

  it("keeps one row open at a time and empties it on every choice", () => {
    const onPick = vi.fn();
    render({ onPick });
    click(entry("✦ 新しいフォルダを作る"));
    typeText(argInput()!, "draft");
    click(entry("✦ 名前でファイルを探す"));
    expect(view.host.querySelectorAll(".recipe-args")).toHaveLength(1);
    expect(argInput()!.placeholder).toBe("探す言葉");
    expect(argInput()!.value).toBe("");

    typeText(argInput()!, "notes");
    click(entry("✦ 名前でファイルを探す"));
    expect(argInput()).toBeNull();
    click(entry("✦ 名前でファイルを探す"));
    expect(argInput()!.value).toBe("");
    typeText(argInput()!, "notes");
    click(entry("決定"));
    expect(onPick).toHaveBeenCalledWith(recipe("find_by_name"), { name: "notes" });
  });
});
