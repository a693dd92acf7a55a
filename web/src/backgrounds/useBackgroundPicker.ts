// The picking flow behind the pane menu: an item names a target, a picker gives the picture, and the
// target receives the saved background.
import { useRef, useState } from "react";
import { L } from "../i18n/language";
import { desktopNotices } from "../notify/desktopNotice";
import { persistBackground } from "../settings/backgroundStore";
import { BACKGROUND_QUALITY, BACKGROUND_SIDE, fileToBackgroundDataUrl, isSupportedImageType, urlToBackgroundDataUrl } from "./imageFunctions";

export interface PaneMenuAt {
  paneId: number;
  x: number;
  y: number;
}

export type BackgroundTarget = (value: string) => void | Promise<void>;

const cannotChange = () => L("背景を変更できません", "Cannot change background");
const notifyLoadFailed = () => void desktopNotices.plain(cannotChange(), L("画像の読み込みに失敗しました", "Failed to load the image"));

export function useBackgroundPicker() {
  const [menu, setMenu] = useState<PaneMenuAt | null>(null);
  const [stockOpen, setStockOpen] = useState(false);
  const [favOpen, setFavOpen] = useState(false);
  const target = useRef<BackgroundTarget | null>(null);
  const fileRef = useRef<HTMLInputElement | null>(null);

  const apply = async (value: string) => {
    const to = target.current;
    if (to) await to(await persistBackground(value));
  };

  return {
    menu,
    setMenu,
    fileRef,
    stockOpen,
    setStockOpen,
    favOpen,
    setFavOpen,
    pickImage(to: BackgroundTarget) {
      target.current = to;
      fileRef.current?.click();
    },
    pickStock(to: BackgroundTarget) {
      target.current = to;
      setStockOpen(true);
    },
    pickFavorite(to: BackgroundTarget) {
      target.current = to;
      setFavOpen(true);
    },
    async onFileChange(file: File | undefined) {
      if (!file || !target.current) return;
      if (!isSupportedImageType(file.type)) {
        void desktopNotices.plain(
          cannotChange(),
          L("対応形式: PNG / JPEG / GIF / WebP（HEIC は非対応）", "Supported: PNG / JPEG / GIF / WebP (HEIC not supported)"),
        );
        return;
      }
      try {
        await apply(await fileToBackgroundDataUrl(file, BACKGROUND_SIDE, BACKGROUND_QUALITY));
      } catch {
        notifyLoadFailed();
      }
    },
    async onStockSelect(image: string) {
      setStockOpen(false);
      if (!target.current) return;
      try {
        await apply(await urlToBackgroundDataUrl(image, BACKGROUND_SIDE, BACKGROUND_QUALITY));
      } catch {
        notifyLoadFailed();
      }
    },
    async onFavoriteSelect(value: string) {
      setFavOpen(false);
      if (target.current) await apply(value);
    },
  };
}

export type BackgroundPicker = ReturnType<typeof useBackgroundPicker>;
