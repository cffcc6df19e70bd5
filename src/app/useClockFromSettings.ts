import { useEffect } from 'react';
import { useSettingsRead } from '../shared/domain/settings';
import { useClockStore } from '../shared/stores/clock';

/** Reads the settings once and follows their clock style when they name one. */
export function useClockFromSettings(): void {
  const { data } = useSettingsRead({ frame: true });
  const timeFormat = data?.display?.time_format;
  useEffect(() => {
    if (typeof timeFormat === 'string') useClockStore.getState().setHour12(timeFormat !== '24h');
  }, [timeFormat]);
}
