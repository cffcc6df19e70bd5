// Demo data of the calls the interface's frame makes on every start.

export function createCoreState() {
  return {
    settings: {
      display: { time_format: '12h', show_ticker: false },
      privacy: { telemetry_enabled: false, crash_reporting_enabled: false, beta_build: false },
    },
    missingInfo: { total: 0 },
    telemetry: [],
  };
}
