/** The notification overlay shown by the window labelled "toast". */
export function ToastPage() {
  return <div className="toast-page" data-testid="toast-page" />;
}
