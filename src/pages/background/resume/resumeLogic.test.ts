import { describe, expect, it } from 'vitest';
import { currentResume, fileNameOf, isPdfFile, readResume, uploadRefusal } from '../../../shared/domain/resumes';
import { readCoverLetter, uploadedText, versionNameFromFile } from './resumeLogic';

describe('résumés', () => {
  it.each([
    ['Design.v2.pdf', 'Design.v2'],
    ['resume.PDF', 'resume'],
    ['noextension', 'noextension'],
    ['.pdf', '.pdf'],
  ])('a version named after %j is %j', (file, name) => {
    expect(versionNameFromFile(file)).toBe(name);
  });

  it.each([
    [{ type: 'application/pdf', name: 'x' }, true],
    [{ type: '', name: 'CV.PDF' }, true],
    [{ type: 'application/msword', name: 'cv.docx' }, false],
  ])('%j is a PDF: %s', (file, pdf) => {
    expect(isPdfFile(file)).toBe(pdf);
  });

  it.each([
    [10 * 1024 * 1024, null],
    [10 * 1024 * 1024 + 1, 'big.pdf is larger than 10 MB — choose a smaller file.'],
  ])('a file of %i bytes: %s', (size, refusal) => {
    expect(uploadRefusal({ name: 'big.pdf', size })).toBe(refusal);
  });

  it('picks the default version, else the first', () => {
    const list = [readResume({ id: 1, name: 'A', pdf_path: '/x/a.pdf' }), readResume({ id: 2, name: 'B', is_default: true })];
    expect(currentResume(list)?.name).toBe('B');
    expect(currentResume(list.slice(0, 1))?.name).toBe('A');
    expect(currentResume([])).toBeNull();
    expect(fileNameOf(list[0].pdfPath)).toBe('a.pdf');
    expect(uploadedText(0)).toBe('');
    expect(uploadedText(Date.UTC(2025, 11, 20, 12) / 1000)).toBe(' · uploaded Dec 20, 2025');
  });

  it.each<[unknown, { text: string; hasPdf: boolean }]>([
    [{}, { text: '', hasPdf: false }],
    [{ cover_letter: { template: 'Dear', file_path: '/a.pdf' } }, { text: 'Dear', hasPdf: true }],
    [{ cover_letter: { cover_letter_template: 'Hi', cover_letter_pdf_path: '/b.pdf' } }, { text: 'Hi', hasPdf: true }],
    [{ cover_letter: { template: null, file_path: '' } }, { text: '', hasPdf: false }],
  ])('cover letter %j', (answer, read) => {
    expect(readCoverLetter(answer)).toEqual(read);
  });
});
