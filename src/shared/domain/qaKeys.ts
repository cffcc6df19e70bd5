// Cache keys of the answers the bot gives: the saved library, the AI answer cache,
// the hand-written pairs and the answer check.

export const qaKeys = {
  all: ['qa'] as const,
  library: ['qa', 'library'] as const,
  /** Every cache list and the cache statistics. */
  aiCache: ['qa', 'ai-cache'] as const,
  aiCacheList: (platform: string, source: string, search: string) => ['qa', 'ai-cache', platform, source, search] as const,
  aiCacheStats: ['qa', 'ai-cache', 'stats'] as const,
  manual: ['qa', 'manual'] as const,
  answerCheck: ['qa', 'answer-review'] as const,
};
