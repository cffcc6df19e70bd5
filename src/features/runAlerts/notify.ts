// Desktop notifications for run alerts. Any failure counts as not sent and
// is not shown: the banner still tells the user.
import { isDesktop } from '../../shared/desktop/core';
import { isPermissionGranted, requestPermission, sendNotification } from '../../shared/desktop/notification';

export async function sendDesktopNotification(title: string, body: string): Promise<boolean> {
  if (!isDesktop()) return false;
  try {
    let granted = await isPermissionGranted();
    if (!granted) granted = (await requestPermission()) === 'granted';
    if (!granted) return false;
    await sendNotification({ title, body });
    return true;
  } catch {
    return false;
  }
}
