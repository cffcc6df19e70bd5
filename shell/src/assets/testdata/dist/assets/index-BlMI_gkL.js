import("./SettingsPage-DZQqTqui.js");
console.log("main bundle");
