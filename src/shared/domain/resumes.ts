// The résumé versions and file uploads, shared by the résumé tab and the
// auto-populate dialog.
import { queryOptions, type QueryClient } from '@tanstack/react-query';
import { apiClient, UPLOAD_TIMEOUT_MS } from '../api/client';
import { failureText } from '../api/errorText';
import { addToast } from '../toasts/store';
import { listMember, text } from './json';
import { profileKeys } from './profile';

export const resumeKeys = { versions: ['resumes', 'versions'] as const };

export interface ResumeVersion {
  id: number;
  name: string;
  pdfPath: string;
  isDefault: boolean;
  /** Seconds since the epoch; 0 shows no date. */
  createdAt: number;
}

export function readResume(r: Record<string, unknown>): ResumeVersion {
  return {
    id: Number(r.id),
    name: text(r.name),
    pdfPath: text(r.pdf_path),
    isDefault: r.is_default === true,
    createdAt: typeof r.created_at === 'number' && Number.isFinite(r.created_at) ? r.created_at : 0,
  };
}

/** The file name of a stored path: the part after its last "/". */
export const fileNameOf = (path: string) => path.slice(path.lastIndexOf('/') + 1);

/** The default version, else the first, else none. */
export function currentResume(list: readonly ResumeVersion[]): ResumeVersion | null {
  return list.find((r) => r.isDefault) ?? list[0] ?? null;
}

export const resumesQueryOptions = queryOptions({
  queryKey: resumeKeys.versions,
  queryFn: async ({ signal }) => listMember(await apiClient.get('/api/resumes', { signal }), 'resumes').map(readResume),
});

export const MAX_UPLOAD_BYTES = 10 * 1024 * 1024;

/** Why a file cannot be uploaded, or null when it can. */
export function uploadRefusal(file: { name: string; size: number }): string | null {
  return file.size > MAX_UPLOAD_BYTES ? `${file.name} is larger than 10 MB — choose a smaller file.` : null;
}

/** Posts a file with the upload time limit; an oversized file is refused before sending. */
export function uploadFile(
  path: string,
  file: File,
  fields: Record<string, string> = {},
  timeoutMs = UPLOAD_TIMEOUT_MS,
): Promise<unknown> {
  const refusal = uploadRefusal(file);
  if (refusal) return Promise.reject(new Error(refusal));
  const form = new FormData();
  form.append('file', file);
  for (const [k, v] of Object.entries(fields)) form.append(k, v);
  return apiClient.post(path, form, { timeoutMs });
}

/** A file counts as a PDF by its type or by its name. */
export const isPdfFile = (file: { type: string; name: string }) =>
  file.type === 'application/pdf' || /\.pdf$/i.test(file.name);

const NOT_PDF = 'Résumés must be a PDF — job boards require it.';

/** Checks a picked résumé file; shows why it is refused and answers false. */
export function acceptResume(file: File): boolean {
  const refusal = isPdfFile(file) ? uploadRefusal(file) : NOT_PDF;
  if (refusal) addToast('error', refusal);
  return refusal === null;
}

/** The toasts of a résumé upload, for a mutation's per-call handlers. */
export const resumeUploadToasts = (label: string) => ({
  onSuccess: () => addToast('success', `Uploaded ${label}`),
  onError: (e: unknown) => addToast('error', `Upload failed: ${failureText(e) || 'unknown'}`),
});

/** Uploads a résumé PDF as a new version (named only when a name is given). */
export function uploadResume(file: File, name?: string): Promise<unknown> {
  return uploadFile('/api/resumes', file, name ? { name } : {});
}

/** Refreshes the versions and the completeness report. */
export function refreshResumes(client: QueryClient): Promise<void> {
  return Promise.all([
    client.invalidateQueries({ queryKey: resumeKeys.versions }),
    client.invalidateQueries({ queryKey: profileKeys.completeness }),
  ]).then(() => undefined);
}
