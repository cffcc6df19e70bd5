import { useEffect, useRef, useState } from 'react';
import { useLocation, useNavigate } from 'react-router-dom';
import { Modal } from '../../shared/components/Modal';
import { useTourStore } from '../../shared/stores/tour';
import { cutout, dimPath, placeCard, type Box } from './placement';
import { stepCounter, targetSelector, TOUR_STEPS, type TourStep } from './steps';
import './tour.css';

export const TARGET_SEARCH_MS = 1500;
export const TARGET_SKIP_MS = 1700;

const now = () => performance.now();

function toBox(r: DOMRect): Box {
  return { top: r.top, left: r.left, width: r.width, height: r.height };
}

/** The target's rectangle, followed through resizes and scrolling; null until found. */
function useTarget(step: TourStep, startedAt: number): Box | null {
  const [box, setBox] = useState<Box | null>(null);
  useEffect(() => {
    if (!step.target) return;
    const selector = targetSelector(step.target);
    let frame = 0;
    let stopFollowing = () => {};

    const follow = (el: Element) => {
      const update = () => setBox(toBox(el.getBoundingClientRect()));
      // A target below the fold is brought into view.
      el.scrollIntoView?.({ block: 'center', inline: 'nearest' });
      update();
      window.addEventListener('resize', update);
      window.addEventListener('scroll', update, true);
      const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(update);
      observer?.observe(el);
      stopFollowing = () => {
        window.removeEventListener('resize', update);
        window.removeEventListener('scroll', update, true);
        observer?.disconnect();
      };
    };
    const search = () => {
      const el = document.querySelector(selector);
      if (el) follow(el);
      else if (now() - startedAt < TARGET_SEARCH_MS) frame = requestAnimationFrame(search);
    };
    search();

    const skip = setTimeout(
      () => {
        const el = document.querySelector(selector);
        if (el) return;
        console.warn(`[tour] target not found for step "${step.id}" (${selector}); advancing`);
        useTourStore.getState().advance();
      },
      Math.max(0, TARGET_SKIP_MS - (now() - startedAt)),
    );
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(skip);
      stopFollowing();
    };
  }, [step, startedAt]);
  return box;
}

function useViewport() {
  const [view, setView] = useState(() => ({ width: window.innerWidth, height: window.innerHeight }));
  useEffect(() => {
    const update = () => setView({ width: window.innerWidth, height: window.innerHeight });
    window.addEventListener('resize', update);
    return () => window.removeEventListener('resize', update);
  }, []);
  return view;
}

/** One step: its route, its target, and the pause when the user goes elsewhere. */
function StepLayer({ step, index }: { step: TourStep; index: number }) {
  const [startedAt] = useState(now);
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const view = useViewport();
  const target = useTarget(step, startedAt);
  const primaryRef = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    if (window.location.pathname !== step.route) navigate({ pathname: step.route, search: step.search });
  }, [step, navigate]);

  // Once the step is on its route, a path elsewhere is the user's going elsewhere;
  // until then the path is the one the step is leaving, however long a busy page takes.
  const arrived = useRef(false);
  useEffect(() => {
    if (pathname === step.route) arrived.current = true;
    else if (arrived.current) useTourStore.getState().pause();
  }, [pathname, step]);

  // The step's button takes the focus whenever the step changes.
  useEffect(() => primaryRef.current?.focus(), [step]);

  const tour = useTourStore.getState();
  const hole = target ? cutout(target) : null;
  const card = placeCard(target, view);
  return (
    <>
      <svg className="tour-dim" width={view.width} height={view.height} aria-hidden="true">
        <path d={dimPath(view, hole)} fillRule="evenodd" />
      </svg>
      <div className="tour-card" style={{ top: card.top, left: card.left }} data-testid="tour-card">
        <span className="tour-count">{stepCounter(index, TOUR_STEPS.length)}</span>
        <h2 id="tour-title" className="tour-title">
          {step.title}
        </h2>
        <p id="tour-body" className="tour-body">
          {step.body}
        </p>
        <div className="tour-actions">
          <button type="button" className="button button-ghost" onClick={tour.skip}>
            Skip tour
          </button>
          <span className="tour-spacer" />
          {index > 0 && (
            <button type="button" className="button" onClick={tour.back}>
              Back
            </button>
          )}
          <button ref={primaryRef} type="button" className="button button-primary" onClick={tour.advance}>
            {step.button}
          </button>
        </div>
      </div>
    </>
  );
}

/** The guided tour over the shell: a dimmed window with the step's target left open, and its card. */
export default function Tour() {
  const isActive = useTourStore((s) => s.isActive);
  const index = useTourStore((s) => s.currentStepIndex);
  const step = isActive ? TOUR_STEPS[index] : undefined;
  return (
    <Modal
      open={step !== undefined}
      onClose={() => useTourStore.getState().skip()}
      labelledBy="tour-title"
      describedBy="tour-body"
      className="tour-layer"
      backdropClassName="tour-backdrop"
    >
      {step && <StepLayer key={step.id} step={step} index={index} />}
    </Modal>
  );
}
