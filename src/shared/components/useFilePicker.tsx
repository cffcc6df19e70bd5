import { useRef } from 'react';

/**
 * A hidden file input opened by `open()`. The input is cleared after each pick,
 * so picking the same file again reports it again.
 */
export function useFilePicker(accept: string, onPick: (file: File) => unknown, testId?: string) {
  const ref = useRef<HTMLInputElement>(null);
  return {
    open: () => ref.current?.click(),
    input: (
      <input
        ref={ref}
        type="file"
        accept={accept}
        hidden
        data-testid={testId}
        onChange={(e) => {
          const file = e.target.files?.[0];
          e.target.value = '';
          if (file) void onPick(file);
        }}
      />
    ),
  };
}
