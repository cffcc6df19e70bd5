// Local and session storage that never throw: a blocked or missing storage
// reads as empty and silently drops writes.
function area(get: () => Storage) {
  return {
    read(key: string): string | null {
      try {
        return get().getItem(key);
      } catch {
        return null;
      }
    },
    write(key: string, value: string): boolean {
      try {
        get().setItem(key, value);
        return true;
      } catch {
        return false;
      }
    },
    remove(key: string): void {
      try {
        get().removeItem(key);
      } catch {
        /* ignored */
      }
    },
  };
}

const local = area(() => window.localStorage);
/** Session storage: what lasts until the application quits. */
const session = area(() => window.sessionStorage);

export const readStorage = local.read;
export const writeStorage = local.write;
export const removeStorage = local.remove;
export const readSession = session.read;
export const writeSession = session.write;
