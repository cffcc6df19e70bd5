import { readStorage, writeStorage } from '../../shared/stores/storage';
import { AGREEMENT_VERSION } from './agreementText';

export const ACCEPTED_VERSION_KEY = 'eula.acceptedVersion';
export const ACCEPTED_AT_KEY = 'eula.acceptedAt';

export function agreementAccepted(): boolean {
  return readStorage(ACCEPTED_VERSION_KEY) === AGREEMENT_VERSION;
}

export function recordAcceptance(now: Date = new Date()): void {
  writeStorage(ACCEPTED_VERSION_KEY, AGREEMENT_VERSION);
  writeStorage(ACCEPTED_AT_KEY, now.toISOString());
}
