// Demo data of the calls the interface's frame makes on every start, and the
// settings read they share with the settings page.

export function createCoreState() {
  return {
    settings: {
      display: { theme: 'light', time_format: '12h', show_ticker: false, browser_visible: true },
      schedule: { max_daily_applications: 5 },
      performance: {
        enable_notifications: true,
        notification_frequency: 'daily',
        enable_desktop_notifications: false,
        enable_sound_notifications: false,
        max_concurrent_browsers: 3,
        aggressive_memory_saving: false,
        system_specs: { ram_gb: 16, cpu_cores: 8, cpu_physical_cores: 4, recommended_browsers: 3 },
      },
      ai: { use_own_ai_provider: false, provider: null, llm_model: '', api_keys_set: {} },
      privacy: { telemetry_enabled: false, crash_reporting_enabled: false, beta_build: false },
    },
    telemetry: [],
  };
}
