// Reading one large array of a JSON answer as it arrives: the text is cut
// between the array's elements and parsed a slice at a time, and the page gets
// the main thread back between slices, so no single task parses the whole answer.

/** Work done in one go before the page gets the main thread back. */
const SLICE_MS = 8;
/** Bytes decoded and scanned at a time. */
const STEP_BYTES = 64 * 1024;

/** Lets the page draw and handle input; unlike a timer it is not slowed down when repeated. */
function yieldToPage(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(null);
  });
}

const QUOTE = 34;
const BACKSLASH = 92;
const COMMA = 44;
const OPEN_BRACE = 123;
const CLOSE_BRACE = 125;
const OPEN_BRACKET = 91;
const CLOSE_BRACKET = 93;

/**
 * The elements of the array `member` of the JSON object `body` streams, each
 * turned by `each` (null leaves it out). A missing member gives an empty list;
 * text that is not JSON throws as JSON.parse does.
 */
export async function readArrayMember<T>(
  body: ReadableStream<Uint8Array>,
  member: string,
  each: (raw: unknown) => T | null,
): Promise<T[]> {
  const out: T[] = [];
  const decoder = new TextDecoder();
  let text = '';
  let at = 0; // next character to scan
  let depth = 0;
  let inString = false;
  let escaped = false;
  let stringStart = -1;
  let lastKey: string | null = null; // the latest string closed directly in the top object
  let inArray = false;
  let sliceStart = -1; // first character of the elements not parsed yet
  let cut = -1; // the latest comma between elements
  let done = false;

  const take = (end: number) => {
    const slice = text.slice(sliceStart, end);
    sliceStart = end + 1;
    if (slice.trim() === '') return;
    for (const raw of JSON.parse(`[${slice}]`) as unknown[]) {
      const item = each(raw);
      if (item !== null) out.push(item);
    }
  };

  const scan = () => {
    for (; at < text.length && !done; at++) {
      const c = text.charCodeAt(at);
      if (inString) {
        if (escaped) escaped = false;
        else if (c === BACKSLASH) escaped = true;
        else if (c === QUOTE) {
          inString = false;
          if (depth === 1) lastKey = text.slice(stringStart, at);
        }
      } else if (c === QUOTE) {
        inString = true;
        stringStart = at + 1;
      } else if (c === OPEN_BRACE || c === OPEN_BRACKET) {
        if (depth === 1 && c === OPEN_BRACKET && lastKey === member) {
          inArray = true;
          sliceStart = at + 1;
        }
        depth++;
      } else if (c === CLOSE_BRACE || c === CLOSE_BRACKET) {
        depth--;
        if (inArray && depth === 1) {
          take(at);
          done = true;
        }
      } else if (c === COMMA && inArray && depth === 2) {
        cut = at;
      }
    }
    if (inArray && !done && cut >= sliceStart) take(cut);
    // Keep only what is still to be parsed.
    const keep = inArray && !done ? sliceStart : inString ? stringStart : at;
    text = text.slice(keep);
    at -= keep;
    stringStart -= keep;
    if (inArray) sliceStart -= keep;
    cut = -1;
  };

  const reader = body.getReader();
  let since = performance.now();
  try {
    for (;;) {
      const { value, done: ended } = await reader.read();
      if (ended) break;
      for (let i = 0; i < value.length && !done; i += STEP_BYTES) {
        text += decoder.decode(value.subarray(i, i + STEP_BYTES), { stream: true });
        scan();
        if (performance.now() - since > SLICE_MS) {
          await yieldToPage();
          since = performance.now();
        }
      }
      if (done) break;
    }
    if (!done) {
      text += decoder.decode();
      scan();
      // An answer that ended early, or one that never was a JSON object: let the parser say what is wrong.
      if (depth !== 0 || inString || inArray) throw new SyntaxError('The answer ended before its JSON did');
    }
  } finally {
    if (done) void reader.cancel().catch(() => {});
    reader.releaseLock();
  }
  return out;
}
