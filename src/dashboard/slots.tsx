// Where the dashboard's status banners (top of the page) and its blocker panels
// (below the set-up card) stand. Both are empty until those banners and panels exist.
export function DashboardBanners() {
  return null;
}

export function DashboardPanels() {
  return null;
}
