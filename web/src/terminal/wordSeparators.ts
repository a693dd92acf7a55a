// Characters that end a word for double-click selection, Japanese punctuation included.
export const WORD_SEPARATORS = [
  " ()[]{}',\"`",
  "\u3000",
  "（）［］｛｝",
  "「」『』【】〔〕〈〉《》",
  "、。，．！？：；・…‥",
  "\u30fc",
  "―〜～｜／＼＝＋＊＆％＄＃＠＾",
  "’”“‘",
  "→←↑↓⇒⇔",
  "│┃┆┊",
  "⎿⏺●○◆◇■□▲△▼▽★☆✓✔✗✘",
].join("");
