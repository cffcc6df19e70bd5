export const settings = "settings page";
