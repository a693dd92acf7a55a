import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { click, type, useEnglishRoot } from "../settings/panelTestKit";
import StockImagePicker from "./StockImagePicker";
import WallpaperStudio from "./WallpaperStudio";

const photo = (id: string) => ({ id, thumb: `https://images.pexels.com/${id}-t.png`, full: `https://images.pexels.com/${id}.png`, credit: "", creditUrl: "", source: "pexels", width: 2000, height: 1000 });
const flush = () => act(async () => {});

describe("the stock picker", () => {
  const page = useEnglishRoot();
  const q = <T extends Element>(selector: string) => document.body.querySelector<T>(selector);
  const button = (name: string) => [...document.body.querySelectorAll("button")].find((b) => b.textContent === name)!;

  it("searches on a chip at once with the filter, not on a filter change while the field is empty", async () => {
    const commands = vi.fn(async (_name: string, _args?: Record<string, unknown>) => [photo("1")]);
    await page.render(<StockImagePicker commands={commands} onSelect={() => {}} onAddFavorite={async () => {}} onClose={() => {}} />);
    expect(document.activeElement).toBe(q("input"));
    type(q<HTMLSelectElement>("select")!, "0");
    expect(commands).not.toHaveBeenCalled();
    click(button("aurora"));
    await flush();
    expect(commands).toHaveBeenCalledWith("stock_search", { query: "aurora", minWidth: 0 });
    type(q<HTMLSelectElement>("select")!, "1920");
    await flush();
    expect(commands).toHaveBeenLastCalledWith("stock_search", { query: "aurora", minWidth: 1920 });
  });

  it("ignores a second click while a photo is fetched, shows the core's message when a search fails, and enables Search again", async () => {
    let finish: (value: unknown) => void = () => {};
    const commands = vi.fn(async (name: string) => {
      if (name === "stock_search") return [photo("1"), photo("2")];
      return new Promise((resolve) => (finish = resolve));
    });
    const onSelect = vi.fn();
    await page.render(<StockImagePicker commands={commands} onSelect={onSelect} onAddFavorite={async () => {}} onClose={() => {}} />);
    click(button("space"));
    await flush();
    const thumbs = document.body.querySelectorAll(".stock-picker-thumb");
    click(thumbs[0]);
    click(thumbs[1]);
    expect(commands.mock.calls.filter(([name]) => name === "stock_fetch_image")).toEqual([["stock_fetch_image", { url: "https://images.pexels.com/1.png" }]]);
    await act(async () => finish("data:image/png;base64,AA=="));
    expect(onSelect).toHaveBeenCalledWith("data:image/png;base64,AA==");

    // Search stays disabled only while the core has not answered.
    let fail: (error: Error) => void = () => {};
    commands.mockImplementation(() => new Promise((_resolve, reject) => (fail = reject)));
    click(button("galaxy"));
    await flush();
    expect(button("Searching…").disabled).toBe(true);
    await act(async () => fail(new Error("no keys message")));
    expect(q(".stock-picker-error")?.textContent).toBe("no keys message");
    expect(document.body.querySelectorAll(".stock-picker-thumb")).toHaveLength(0);
    expect(button("Search").disabled).toBe(false);
  });

  it("shows thumbnails from the image hosts alone", async () => {
    const hostile = { ...photo("3"), thumb: "https://evil.example/x.png" };
    await page.render(<StockImagePicker commands={async () => [photo("1"), hostile]} onSelect={() => {}} onAddFavorite={async () => {}} onClose={() => {}} />);
    click(button("ocean"));
    await flush();
    expect([...document.body.querySelectorAll(".stock-picker-thumb img")].map((img) => img.getAttribute("src"))).toEqual(["https://images.pexels.com/1-t.png"]);
  });
});

describe("the Wallpaper Studio's AI source", () => {
  const page = useEnglishRoot();

  it("asks the configured AI and says so when its reply holds no picture", async () => {
    const commands = vi.fn(async () => "<svg><rect/>");
    const prefs = { aiProvider: "claude" as const, ollamaBaseUrl: "http://127.0.0.1:11434", ollamaModel: "o", claudeModel: "c" };
    await page.render(
      <WallpaperStudio settings={{ backgroundImage: "" }} profileName="Work" appPrefs={prefs} onApply={() => {}} onAddFavorite={async () => {}} onClose={() => {}} commands={commands} />,
    );
    const promptField = document.body.querySelector<HTMLInputElement>(".wallpaper-prompt")!;
    type(promptField, "  night city  ");
    await act(async () => promptField.form!.requestSubmit());
    expect(commands).toHaveBeenCalledWith("ai_wallpaper", { provider: "claude", baseUrl: "http://127.0.0.1:11434", model: "c", request: "night city" });
    expect(document.body.textContent).toContain("The AI could not generate an image. Try describing the mood differently");
    expect(document.body.textContent).toContain("Choose a base image first");
    expect(document.body.querySelector<HTMLButtonElement>(".wallpaper-actions button:last-child")!.disabled).toBe(true);
  });
});
