// The guides played without any AI: fixed steps with their explanations.
import type { TextPair } from "../../ai/labels";
import { CLAUDE_CODE_INSTALLER } from "../../ai/recipeTable";
import { L } from "../../i18n/language";
import { pendingStep, type GuideStep, type StepKind } from "./guideSteps";

interface CuratedStep {
  id: string;
  command: string;
  kind: StepKind;
  label: TextPair;
}

interface CuratedGuide {
  goal: TextPair;
  message: TextPair;
  steps: readonly CuratedStep[];
}

export const CLAUDE_CODE_GUIDE = "claude-code";

const CURATED_GUIDES: Readonly<Record<string, CuratedGuide>> = {
  [CLAUDE_CODE_GUIDE]: {
    goal: ["Claude Code（AIエージェント）をはじめる", "Get started with Claude Code (AI agent)"],
    message: [
      "3ステップで、AIエージェント「Claude Code」を入れて動かします。1手ずつ確認しながら進めます。",
      "In 3 steps, install and launch the AI agent Claude Code. We go one step at a time.",
    ],
    steps: [
      {
        id: "cc-install",
        command: CLAUDE_CODE_INSTALLER,
        kind: "action",
        label: [
          "Claude Code をインストールします（Anthropic公式のインストーラ）。ネットからスクリプトを取得して実行するため注意表示が出ますが、公式の正規手順です。数十秒かかります。※すでに入っている方はこの手順を「スキップ」してOKです。",
          "Install Claude Code (Anthropic’s official installer). It fetches and runs a script from the internet, so a caution is shown, but this is the official method. It takes a few dozen seconds. If you already have it, you can Skip this step.",
        ],
      },
      {
        id: "cc-verify",
        command: "claude --version",
        kind: "action",
        label: [
          "正しく入ったか確認します。バージョン番号（例: 2.1.x）が出れば成功です。もし「command not found」と出たら、このターミナルのタブを新しく開き直してから、もう一度お試しください（PATH の反映のため）。",
          "Check that it installed. A version number (e.g. 2.1.x) means success. If you see “command not found”, open a new terminal tab and try again (so the PATH is picked up).",
        ],
      },
      {
        id: "cc-launch",
        command: "claude",
        kind: "launch",
        label: [
          "Claude Code を起動します。初回は自動でブラウザが開くので、いつも通り Claude にログインしてください（無料プランでは使えません。Pro などが必要です）。ターミナルに戻ると対話が始まります。以降は「claude」と打つだけで起動できます。",
          "Launch Claude Code. The first time, your browser opens automatically, so log in to Claude as usual (a Free plan will not work; Pro or above is needed). Back in the terminal, the conversation begins. From now on, just type “claude” to start it.",
        ],
      },
    ],
  },
};

const guideOf = (id: string): CuratedGuide | undefined => (Object.hasOwn(CURATED_GUIDES, id) ? CURATED_GUIDES[id] : undefined);

/** The guide's steps in the current language; none for an unknown guide. */
export function curatedSteps(id: string): GuideStep[] {
  return (guideOf(id)?.steps ?? []).map((step) => pendingStep(step.command, L(...step.label), step.kind));
}

/** The goal and introduction shown above a curated guide's steps. */
export function curatedIntro(id: string): { goal: string; message: string } {
  const guide = guideOf(id);
  return guide ? { goal: L(...guide.goal), message: L(...guide.message) } : { goal: "", message: "" };
}
