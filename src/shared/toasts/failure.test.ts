import { describe, expect, it } from 'vitest';
import { ApiError } from '../api/client';
import { failedText, withReason } from './failure';

describe('failure texts', () => {
  // A screen's fixed text keeps its words; the backend's reason follows it.
  it.each([
    ['a sentence, then the reason as one', 'Could not start LinkedIn.', new ApiError('LinkedIn reached its daily cap', 409), 'Could not start LinkedIn. LinkedIn reached its daily cap.'],
    ['a reason that ends its own sentence', 'Could not save your answers.', new Error('The store is busy!'), 'Could not save your answers. The store is busy!'],
    ['a text that is no sentence takes a colon', 'Failed to save profile', new Error('Settings file is locked'), 'Failed to save profile: Settings file is locked'],
    ['no reason: the text alone', 'Could not save your answers.', new Error(''), 'Could not save your answers.'],
    ['a blank reason: the text alone', 'Failed to save profile', '  ', 'Failed to save profile'],
  ])('with a reason: %s', (_case, text, error, shown) => {
    expect(withReason(text, error)).toBe(shown);
  });

  // "Failed: <reason>" says why, and the sentence after it what did not happen.
  it.each([
    ['the reason ends a sentence of its own', new Error('Cache file locked'), 'Failed: Cache file locked. The cache was not cleared.'],
    ['a reason with its full stop keeps one', new Error('Answer is in use.'), 'Failed: Answer is in use. The cache was not cleared.'],
    ['no reason says so', {}, 'Failed: unknown error. The cache was not cleared.'],
  ])('what failed: %s', (_case, error, shown) => {
    expect(failedText(error, 'The cache was not cleared.')).toBe(shown);
  });
});
