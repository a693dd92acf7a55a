import {
  Anchor, Bike, Bot, Box, Braces, Brain, Briefcase, Bug, Building, Camera, Car, Cloud, Code, Coffee, Coins,
  Compass, Cpu, CreditCard, Crown, Database, DollarSign, FileCode, FileText, Flame, FlaskConical, Folder,
  FolderOpen, Gamepad2, Gem, GitBranch, GitMerge, GitPullRequest, Globe, GraduationCap, Hammer, HardDrive, Heart,
  Home, Image, Key, Laptop, Layers, Leaf, Lock, Mail, Map, MessageSquare, Microscope, Monitor, Moon, Music,
  Network, Package, Palette, PenTool, Phone, Plane, Puzzle, Rocket, Server, Settings, Shield, ShoppingCart,
  Smartphone, Sparkles, SquareTerminal, Star, Store, Sun, Target, Terminal, TestTube, Trophy, User, Users, Video,
  Wallet, Wrench, Zap, type LucideIcon,
} from "lucide-react";
import type { CSSProperties } from "react";
import { chipTextColor, parseTabIcon, type IconName } from "./tabIcon";

const LINE_ICONS: Record<IconName, LucideIcon> = {
  terminal: Terminal, "square-terminal": SquareTerminal, code: Code, braces: Braces, "file-code": FileCode,
  "git-branch": GitBranch, "git-pull-request": GitPullRequest, "git-merge": GitMerge, database: Database,
  server: Server, "hard-drive": HardDrive, cpu: Cpu, network: Network, cloud: Cloud, globe: Globe, rocket: Rocket,
  bot: Bot, brain: Brain, sparkles: Sparkles, zap: Zap, flame: Flame, star: Star, heart: Heart, trophy: Trophy,
  target: Target, gem: Gem, crown: Crown, folder: Folder, "folder-open": FolderOpen, package: Package, box: Box,
  layers: Layers, puzzle: Puzzle, bug: Bug, wrench: Wrench, hammer: Hammer, settings: Settings, shield: Shield,
  lock: Lock, key: Key, "flask-conical": FlaskConical, "test-tube": TestTube, microscope: Microscope,
  palette: Palette, "pen-tool": PenTool, image: Image, camera: Camera, music: Music, video: Video,
  "gamepad-2": Gamepad2, smartphone: Smartphone, monitor: Monitor, laptop: Laptop, "file-text": FileText,
  "graduation-cap": GraduationCap, briefcase: Briefcase, building: Building, store: Store,
  "shopping-cart": ShoppingCart, "credit-card": CreditCard, "dollar-sign": DollarSign, coins: Coins,
  wallet: Wallet, mail: Mail, "message-square": MessageSquare, phone: Phone, users: Users, user: User, home: Home,
  coffee: Coffee, leaf: Leaf, sun: Sun, moon: Moon, anchor: Anchor, plane: Plane, car: Car, bike: Bike, map: Map,
  compass: Compass,
};

const badge = (side: number, background: string): CSSProperties => ({
  display: "inline-flex",
  alignItems: "center",
  justifyContent: "center",
  width: side,
  height: side,
  borderRadius: Math.round(side / 4),
  background,
  flex: "none",
});

/** Draws a tab icon string; decorative, so hidden from assistive technology. */
export function TabIcon({ icon, size = 13 }: { icon: string; size?: number }) {
  const spec = parseTabIcon(icon);
  const side = size + 4;
  switch (spec.kind) {
    case "none":
      return null;
    case "chip": {
      const scale = [...spec.text].length === 3 ? 0.42 : 0.52;
      const style = { ...badge(side, spec.color), color: chipTextColor(spec.color), fontSize: Math.round(side * scale), fontWeight: 700 };
      return <span className="tab-icon tab-icon-chip" style={style} aria-hidden="true">{spec.text}</span>;
    }
    case "lucide": {
      const Icon = LINE_ICONS[spec.name];
      if (!spec.color) return <Icon className="tab-icon" size={size} strokeWidth={2.2} aria-hidden="true" />;
      return (
        <span className="tab-icon tab-icon-badge" style={badge(side, spec.color)} aria-hidden="true">
          <Icon size={Math.round(side * 0.66)} strokeWidth={2.4} color="#ffffff" />
        </span>
      );
    }
    case "image":
      return <img className="tab-icon" src={spec.src} width={size} height={size} draggable={false} alt="" aria-hidden="true" />;
    case "text":
      return <span className="tab-icon tab-icon-text" aria-hidden="true">{spec.text}</span>;
  }
}
