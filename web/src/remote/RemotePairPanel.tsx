// The pairing panel: says what sharing opens and starts it on the user's word, shows the pairing
// link as a QR code with the data to type by hand, counts the connected iPhones, and re-pairs or
// stops sharing.
import { useEffect, useMemo, useRef, useState } from "react";
import { messageOf } from "../bridge/transport";
import { useL } from "../i18n/LangProvider";
import { SettingsGroup, SettingsRow } from "../settings/SettingsGroup";
import { ConfirmDialog } from "../workspace/dialogs/ConfirmDialog";
import { useSubscription } from "../workspace/subscription";
import { qrSvg } from "./qrSvg";
import {
  onClients,
  onRelay,
  remoteStatus,
  resetPairing,
  startRemote,
  stopRemote,
  type RemoteInfo,
  type RemoteStatus,
} from "./remoteBridge";
import { useEscapeKey } from "./useEscapeKey";
import "../styles/settings.css";
import "./remote.css";

export default function RemotePairPanel({ onClose }: { onClose(): void }) {
  const { L, Lf } = useL();
  const [info, setInfo] = useState<RemoteInfo | null>(null);
  const [clients, setClients] = useState(0);
  const [relayOnline, setRelayOnline] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [confirming, setConfirming] = useState(false);
  // Sharing that is off is started only by the Start button, after the panel said what it opens.
  const [asking, setAsking] = useState(false);
  const mounted = useRef(true);

  const showStatus = (status: RemoteStatus) => {
    if (!mounted.current) return;
    setClients(status.clients);
    setRelayOnline(status.relay_online);
  };

  useEffect(() => {
    mounted.current = true;
    remoteStatus().then(
      (status) => {
        if (!mounted.current) return;
        if (status.info) {
          setInfo(status.info);
          showStatus(status);
        } else {
          setAsking(true);
        }
      },
      () => mounted.current && setAsking(true),
    );
    return () => {
      mounted.current = false;
    };
  }, []);

  const start = async () => {
    setAsking(false);
    try {
      const started = await startRemote();
      if (!mounted.current) return;
      setInfo(started);
      setError(null);
      remoteStatus().then(showStatus, () => {});
    } catch (reason) {
      if (mounted.current) setError(messageOf(reason));
    }
  };
  useSubscription(onClients, setClients);
  useSubscription(onRelay, setRelayOnline);
  useEscapeKey(onClose, !confirming);

  const qr = useMemo(() => (info ? qrSvg(info.url) : ""), [info]);

  const stopSharing = async () => {
    await stopRemote().catch(() => {});
    setInfo(null);
    setClients(0);
    onClose();
  };
  const repair = async () => {
    setConfirming(false);
    try {
      setInfo(await resetPairing());
      setClients(0);
      setError(null);
    } catch (reason) {
      setError(messageOf(reason));
    }
  };

  const closeTitle = L("閉じる", "Close");
  return (
    <div
      className="settings-layer"
      data-testid="remote-layer"
      onMouseDown={(event) => {
        if (event.target !== event.currentTarget) return;
        event.preventDefault();
        onClose();
      }}
    >
      <div className="remote-panel" role="dialog" aria-modal="true" aria-label={L("iPhone と接続", "Connect iPhone")}>
        <header className="settings-header">
          <h2 className="settings-title">{L("iPhone と接続", "Connect iPhone")}</h2>
          <button type="button" className="settings-close" title={closeTitle} aria-label={closeTitle} onClick={onClose}>
            ×
          </button>
        </header>
        <p className="remote-intro">
          {L(
            "iPhone の Ormavel アプリでこの QR コードを読み取ると、このコンピューターのターミナルを iPhone から見て、入力できます。同じ Wi‑Fi でも、外出先からでもつながります。",
            "Scan this QR code with the Ormavel app on your iPhone to view and type into this computer’s terminals. Works on the same Wi‑Fi and from anywhere over the internet.",
          )}
        </p>
        {asking && (
          <>
            <p className="remote-notice" data-testid="remote-notice">
              {L(
                "共有を始めると、このコンピューターはローカルネットワークにポートを開き、同じネットワークの機器から接続できるようになります。入れるのは QR コードを読み取った iPhone だけです。",
                "Sharing opens a port on your local network, so devices on the same network can connect to this computer. Only an iPhone that scans the QR code gets in.",
              )}
            </p>
            <div className="remote-actions settings-row-buttons">
              <button type="button" autoFocus onClick={() => void start()}>
                {L("共有を始める", "Start sharing")}
              </button>
            </div>
          </>
        )}
        {error !== null && <p className="remote-error" role="alert">{error}</p>}
        {info && (
          <>
            <div className="remote-qr" role="img" aria-label={L("接続用 QR コード", "Pairing QR code")} dangerouslySetInnerHTML={{ __html: qr }} />
            <SettingsGroup title={L("状態", "Status")}>
              <SettingsRow label={L("接続中の iPhone", "Connected iPhones")}>
                <span data-testid="remote-clients">{clients === 0 ? L("なし", "None") : Lf("%d 台", "%d connected", clients)}</span>
              </SettingsRow>
              <SettingsRow label={L("インターネット経由", "Over the internet")}>
                {info.relay === ""
                  ? L(
                      "使えません（中継サーバのアドレスが暗号化なしの ws:// で、このコンピューターの外を指しています）",
                      "Unavailable (the relay address is unencrypted ws:// pointing off this computer)",
                    )
                  : relayOnline
                    ? L("利用できます", "Available")
                    : L("中継サーバに接続中…", "Connecting to relay…")}
              </SettingsRow>
            </SettingsGroup>
            <SettingsGroup
              title={L("手で入力する場合", "Manual entry")}
              footer={L(
                "この画面を閉じても共有は続き、次回起動時も自動で始まります。やめるときは「共有を止める」を押してください。",
                "Sharing keeps running after you close this window and starts automatically next time. Press “Stop sharing” to end it.",
              )}
            >
              <SettingsRow label={L("アドレス", "Address")}>
                <span className="remote-mono">
                  {info.host ? `${info.host}:${info.port}` : L("（LAN の IP が見つかりません）", "(no LAN address found)")}
                </span>
              </SettingsRow>
              <SettingsRow label={L("トークン", "Token")}>
                <span className="remote-mono">{info.token}</span>
              </SettingsRow>
              <SettingsRow label={L("部屋", "Room")}>
                <span className="remote-mono">{info.room}</span>
              </SettingsRow>
            </SettingsGroup>
            <div className="remote-actions settings-row-buttons">
              <button type="button" onClick={() => setConfirming(true)}>
                {L("ペアリングをやり直す", "Re-pair")}
              </button>
              <button type="button" onClick={() => void stopSharing()}>
                {L("共有を止める", "Stop sharing")}
              </button>
            </div>
          </>
        )}
      </div>
      {confirming && (
        <ConfirmDialog
          title={L("ペアリングをやり直す", "Re-pair")}
          message={L(
            "合言葉と部屋を作り直します。今つないでいる iPhone はすべて切れ、もう一度 QR コードを読み取る必要があります。よろしいですか？",
            "This creates a new secret and room. Every connected iPhone will be disconnected and must scan the QR code again. Continue?",
          )}
          confirmLabel={L("やり直す", "Re-pair")}
          cancelLabel={L("キャンセル", "Cancel")}
          onConfirm={() => void repair()}
          onCancel={() => setConfirming(false)}
        />
      )}
    </div>
  );
}
