import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { Modal } from '../../shared/components/Modal';
import { dataOf, ReadBlock, viewOf } from '../../shared/components/ReadState';
import { confirmService } from '../../shared/confirm/store';
import { useBoardList, useRunBoardAction } from '../../shared/domain/boards';
import { useNavigateTo } from '../../shared/components/navigation';
import { toggleTheme } from '../../shared/stores/theme';
import { addToast } from '../../shared/toasts/store';
import { runPaletteAction } from './commands';
import { paletteEntries, rankEntries, type PaletteEntry } from './entries';
import { closePalette } from './store';
import './palette.css';

const NO_BOARDS: never[] = [];

const optionId = (entry: PaletteEntry) => `palette-option-${entry.id.replace(/[^a-z0-9-]/gi, '-')}`;

/** Pages and board commands, filtered and ranked as the user types; keyboard first. */
export default function CommandPalette() {
  const inputRef = useRef<HTMLInputElement>(null);
  const [query, setQuery] = useState('');
  const [active, setActive] = useState(0);
  const boardsView = viewOf(useBoardList());
  // No board commands until the board list is read; the palette says so below, and marks them when kept.
  const boards = dataOf(boardsView);
  const run = useRunBoardAction();
  const navigate = useNavigateTo();

  const entries = useMemo(() => paletteEntries(boards), [boards]);
  const sections = useMemo(() => rankEntries(entries, query), [entries, query]);
  const flat = useMemo(() => sections.flatMap((s) => s.entries), [sections]);
  const current = flat[Math.min(active, flat.length - 1)];

  useEffect(() => {
    if (!current) return;
    document.getElementById(optionId(current))?.scrollIntoView?.({ block: 'nearest' });
  }, [current]);

  const choose = (entry: PaletteEntry) => {
    closePalette();
    void runPaletteAction(entry.action, {
      run,
      confirm: confirmService.show,
      navigate,
      toast: addToast,
      toggleTheme: () => void toggleTheme(),
      boards: boards ?? NO_BOARDS,
    });
  };

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    const last = flat.length - 1;
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      if (last < 0) return;
      const step = e.key === 'ArrowDown' ? 1 : -1;
      setActive((i) => (Math.min(i, last) + step + flat.length) % flat.length);
    } else if (e.key === 'Home' || e.key === 'End') {
      e.preventDefault();
      setActive(e.key === 'Home' ? 0 : Math.max(0, last));
    } else if (e.key === 'Enter') {
      e.preventDefault();
      if (current) choose(current);
    }
  };

  return (
    <Modal
      open
      onClose={closePalette}
      closeOnBackdrop
      labelledBy="palette-title"
      initialFocus={inputRef}
      className="palette"
      backdropClassName="modal-backdrop palette-backdrop"
    >
      <span id="palette-title" hidden>
        Command palette
      </span>
      <input
        ref={inputRef}
        className="palette-input"
        type="text"
        role="combobox"
        aria-label="Search pages and commands"
        aria-expanded={flat.length > 0}
        aria-controls="palette-list"
        aria-autocomplete="list"
        aria-activedescendant={current ? optionId(current) : undefined}
        placeholder="Jump to a page or run a command…"
        autoComplete="off"
        spellCheck={false}
        value={query}
        onChange={(e) => {
          setQuery(e.target.value);
          setActive(0);
        }}
        onKeyDown={onKeyDown}
      />
      {flat.length === 0 ? (
        <p className="palette-empty">Nothing matches. Try another word.</p>
      ) : (
        <div id="palette-list" className="palette-list" role="listbox" aria-label="Pages and commands">
          {sections.map((section) => (
            <div key={section.group} role="group" aria-labelledby={`palette-group-${section.group}`}>
              <div id={`palette-group-${section.group}`} className="palette-group" role="presentation">
                {section.group}
              </div>
              {section.entries.map((entry) => (
                <div
                  key={entry.id}
                  id={optionId(entry)}
                  role="option"
                  aria-selected={entry === current}
                  className={`palette-option${entry === current ? ' active' : ''}`}
                  onMouseMove={() => setActive(flat.indexOf(entry))}
                  onClick={() => choose(entry)}
                >
                  {entry.label}
                </div>
              ))}
            </div>
          ))}
        </div>
      )}
      {boardsView.state !== 'ready' && (
        <div className="palette-unread">
          <ReadBlock read={boardsView} what="the platform commands">
            {() => null}
          </ReadBlock>
        </div>
      )}
    </Modal>
  );
}
