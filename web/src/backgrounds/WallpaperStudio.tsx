// The Wallpaper Studio: a base picture (stock photo, file, current background or AI drawing) with a
// line of text and a logo laid over it, handed to its host as a JPEG data URL.
import "../styles/backgrounds.css";
import { lazy, Suspense, useEffect, useRef, useState } from "react";
import { invoke } from "../bridge";
import { useL } from "../i18n/LangProvider";
import type { Commands } from "../notify/desktopNotice";
import { backgroundToDataUrl } from "../settings/backgroundStore";
import type { AppPrefs, ProfileSettings } from "../settings/settingsRecords";
import { BACKGROUND_QUALITY, fileToBackgroundDataUrl, isSupportedImageType, makeIconDataUrl, urlToBackgroundDataUrl } from "./imageFunctions";
import { PickerFrame } from "./PickerFrame";
import type { StockImage } from "./stockPhotos";
import { anchorLabel, ANCHORS, composeWallpaper, extractSvg, rasterizeSvg, STUDIO_QUALITY, STUDIO_SIDE } from "./wallpaperCompose";

const StockImagePicker = lazy(() => import("./StockImagePicker"));

export interface WallpaperStudioProps {
  settings: Pick<ProfileSettings, "backgroundImage">;
  profileName: string;
  appPrefs: Pick<AppPrefs, "aiProvider" | "ollamaBaseUrl" | "ollamaModel" | "claudeModel">;
  onApply(dataUrl: string): void;
  onAddFavorite(dataUrl: string): Promise<void>;
  onClose(): void;
  commands?: Commands;
}

const PREVIEW_DELAY_MS = 200;
const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

export default function WallpaperStudio({ settings, profileName, appPrefs, onApply, onAddFavorite, onClose, commands = invoke }: WallpaperStudioProps) {
  const { L, Lpair } = useL();
  const [base, setBase] = useState("");
  const [text, setText] = useState(profileName);
  const [color, setColor] = useState("#ffffff");
  const [logo, setLogo] = useState("");
  const [anchor, setAnchor] = useState<string>("bottom-right");
  const [size, setSize] = useState(0.07);
  const [opacity, setOpacity] = useState(0.9);
  const [stockOpen, setStockOpen] = useState(false);
  const [prompt, setPrompt] = useState("");
  const [generating, setGenerating] = useState(false);
  const [applying, setApplying] = useState(false);
  const [note, setNote] = useState<string | null>(null);
  const [preview, setPreview] = useState("");
  const fileRef = useRef<HTMLInputElement>(null);
  const logoRef = useRef<HTMLInputElement>(null);

  const loadFailed = L("画像の読み込みに失敗しました", "Failed to load the image");
  const unsupported = L("対応形式: PNG / JPEG / GIF / WebP（HEIC は非対応）", "Supported: PNG / JPEG / GIF / WebP (HEIC not supported)");

  useEffect(() => {
    if (!base) {
      setPreview("");
      return;
    }
    let current = true;
    const timer = setTimeout(() => {
      composeWallpaper({ base, text, color, logo, anchor, size, opacity }).then(
        (composed) => current && setPreview(composed),
        () => {},
      );
    }, PREVIEW_DELAY_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [base, text, color, logo, anchor, size, opacity]);

  const takeBase = async (make: () => Promise<string>) => {
    try {
      setBase(await make());
      setNote(null);
    } catch {
      setNote(loadFailed);
    }
  };

  const pickFile = (input: HTMLInputElement, take: (file: File) => void) => {
    const file = input.files?.[0];
    input.value = "";
    if (!file) return;
    if (!isSupportedImageType(file.type)) setNote(unsupported);
    else take(file);
  };

  const generate = async () => {
    const request = prompt.trim();
    if (!request || generating) return;
    setGenerating(true);
    setNote(null);
    try {
      const model = appPrefs.aiProvider === "claude" ? appPrefs.claudeModel : appPrefs.ollamaModel;
      const reply = await commands("ai_wallpaper", { provider: appPrefs.aiProvider, baseUrl: appPrefs.ollamaBaseUrl, model, request });
      const svg = extractSvg(typeof reply === "string" ? reply : "");
      if (svg === null) setNote(L("AIが画像を生成できませんでした。雰囲気の指定を変えてお試しください", "The AI could not generate an image. Try describing the mood differently"));
      else await takeBase(() => rasterizeSvg(svg));
    } catch (error) {
      setNote(messageOf(error));
    } finally {
      setGenerating(false);
    }
  };

  const apply = async () => {
    setApplying(true);
    setNote(null);
    try {
      onApply(await composeWallpaper({ base, text, color, logo, anchor, size, opacity }));
      onClose();
    } catch {
      setNote(L("壁紙の合成に失敗しました", "Failed to compose the wallpaper"));
      setApplying(false);
    }
  };

  const fetchedPhoto = async (photo: StockImage, quality: number) => {
    const dataUrl = await commands("stock_fetch_image", { url: photo.full });
    return urlToBackgroundDataUrl(String(dataUrl), STUDIO_SIDE, quality);
  };

  const sizeLabel = L("大きさ", "Size");
  const opacityLabel = L("濃さ", "Overlay opacity");
  const colorLabel = L("文字色", "Text color");
  return (
    <>
      <PickerFrame
        className="wallpaper-composer"
        label={L("壁紙スタジオ", "Wallpaper Studio")}
        title={L("壁紙スタジオ", "Wallpaper Studio")}
        footer=""
        onClose={() => !stockOpen && onClose()}
      >
        <section className="wallpaper-section">
          <h3>{L("ベース画像", "Base image")}</h3>
          <div className="wallpaper-row">
            <button type="button" onClick={() => setStockOpen(true)}>
              {L("フリー素材から選ぶ…", "From stock photos…")}
            </button>
            <button type="button" onClick={() => fileRef.current?.click()}>
              {L("ファイルを選ぶ…", "Choose a file…")}
            </button>
            {settings.backgroundImage !== "" && (
              <button type="button" onClick={() => void takeBase(() => backgroundToDataUrl(settings.backgroundImage))}>
                {L("現在の背景を使う", "Use current background")}
              </button>
            )}
            <input
              ref={fileRef}
              type="file"
              accept="image/*"
              hidden
              onChange={(event) => pickFile(event.currentTarget, (file) => void takeBase(() => fileToBackgroundDataUrl(file, STUDIO_SIDE, STUDIO_QUALITY)))}
            />
          </div>
          <form
            className="wallpaper-row"
            onSubmit={(event) => {
              event.preventDefault();
              void generate();
            }}
          >
            <input
              className="wallpaper-prompt"
              value={prompt}
              placeholder={L("AIで生成（例: 夜の都会をイメージした青系の抽象画）", "Generate with AI (e.g. blue abstract art of a city at night)")}
              onChange={(event) => setPrompt(event.target.value)}
            />
            <button type="submit" disabled={generating}>
              {generating ? L("生成中…", "Generating…") : L("生成", "Generate")}
            </button>
          </form>
          <div className="wallpaper-hint">
            {L(
              "AI生成は「AI」タブで設定したAIを使い、SVGアートとして描いてラスタライズします。",
              'AI generation uses the AI configured in the "AI" tab, drawing SVG art and rasterizing it.',
            )}
          </div>
        </section>
        <section className="wallpaper-section">
          <h3>{L("重ねる情報", "Overlay")}</h3>
          <label className="wallpaper-row">
            <span>{L("テキスト", "Text")}</span>
            <input value={text} placeholder={L("例: プロジェクト名（絵文字も使えます）", "e.g. project name (emoji works too)")} onChange={(event) => setText(event.target.value)} />
            <input type="color" title={colorLabel} aria-label={colorLabel} value={color} onChange={(event) => setColor(event.target.value)} />
          </label>
          <div className="wallpaper-row">
            <span>{L("ロゴ画像", "Logo image")}</span>
            {logo && <img className="wallpaper-logo" src={logo} alt="" />}
            <button type="button" onClick={() => logoRef.current?.click()}>
              {L("画像を選ぶ", "Choose image")}
            </button>
            {logo && (
              <button type="button" onClick={() => setLogo("")}>
                {L("解除", "Remove logo")}
              </button>
            )}
            <input
              ref={logoRef}
              type="file"
              accept="image/*"
              hidden
              onChange={(event) =>
                pickFile(event.currentTarget, (file) =>
                  makeIconDataUrl(file, 512).then(
                    (icon) => {
                      setLogo(icon);
                      setNote(null);
                    },
                    () => setNote(loadFailed),
                  ),
                )
              }
            />
          </div>
          <div className="wallpaper-row">
            <span>{L("位置", "Position")}</span>
            <div className="wallpaper-anchors" role="radiogroup" aria-label={L("位置", "Position")}>
              {ANCHORS.map(([name]) => (
                <button
                  key={name}
                  type="button"
                  role="radio"
                  aria-checked={anchor === name}
                  title={anchorLabel(name, Lpair)}
                  aria-label={anchorLabel(name, Lpair)}
                  className={anchor === name ? "wallpaper-anchor active" : "wallpaper-anchor"}
                  onClick={() => setAnchor(name)}
                >
                  <span />
                </button>
              ))}
            </div>
          </div>
          <label className="wallpaper-row">
            <span>{sizeLabel}</span>
            <input type="range" aria-label={sizeLabel} min={0.03} max={0.16} step={0.005} value={size} onChange={(event) => setSize(Number(event.target.value))} />
          </label>
          <label className="wallpaper-row">
            <span>{opacityLabel}</span>
            <input type="range" aria-label={opacityLabel} min={0.2} max={1} step={0.05} value={opacity} onChange={(event) => setOpacity(Number(event.target.value))} />
            <span>{Math.round(opacity * 100)}%</span>
          </label>
        </section>
        <section className="wallpaper-section">
          <h3>{L("プレビュー", "Preview")}</h3>
          {preview ? (
            <img className="wallpaper-preview" src={preview} alt={L("プレビュー", "Preview")} />
          ) : (
            <div className="wallpaper-preview-empty">{L("まずベース画像を選んでください", "Choose a base image first")}</div>
          )}
          {note !== null && <div className="stock-picker-error">{note}</div>}
        </section>
        <div className="wallpaper-row wallpaper-actions">
          <button type="button" onClick={onClose}>
            {L("キャンセル", "Cancel")}
          </button>
          <button type="button" disabled={!base || applying} onClick={() => void apply()}>
            {applying ? L("合成中…", "Composing…") : L("背景に設定", "Set as background")}
          </button>
        </div>
      </PickerFrame>
      {stockOpen && (
        <Suspense fallback={null}>
          <StockImagePicker
            commands={commands}
            onSelect={(dataUrl) => {
              setStockOpen(false);
              void takeBase(() => urlToBackgroundDataUrl(dataUrl, STUDIO_SIDE, STUDIO_QUALITY));
            }}
            onAddFavorite={async (photo) => onAddFavorite(await fetchedPhoto(photo, BACKGROUND_QUALITY))}
            onClose={() => setStockOpen(false)}
          />
        </Suspense>
      )}
    </>
  );
}
