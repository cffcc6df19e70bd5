import type { EChartsCoreOption, EChartsType } from 'echarts/core';
import { useEffect, useRef, useState, type CSSProperties, type RefObject } from 'react';
import { scrollParent } from '../../../shared/components/scrollParent';
import { useThemeStore } from '../../../shared/stores/theme';
import { echarts } from './echarts';

interface Props {
  option: EChartsCoreOption;
  style?: CSSProperties;
  /** Replace the whole option instead of merging it into the last one. */
  notMerge?: boolean;
  /** What the chart shows, for assistive technology. */
  label: string;
}

/** How far beyond the scrolled view a chart is drawn ahead of being scrolled to. */
const DRAW_AHEAD_PX = 200;

/**
 * True from the first time the element comes within DRAW_AHEAD_PX of the view.
 * A chart that is never scrolled to is never built: building and painting the
 * charts is most of what the page costs the web process, in CPU and in memory
 * its allocator holds on to afterwards.
 */
function useSeen(ref: RefObject<HTMLElement>): boolean {
  const [seen, setSeen] = useState(() => typeof IntersectionObserver === 'undefined');
  useEffect(() => {
    if (seen) return;
    const el = ref.current!;
    const observer = new IntersectionObserver((entries) => entries.some((e) => e.isIntersecting) && setSeen(true), {
      root: scrollParent(el),
      rootMargin: `${DRAW_AHEAD_PX}px 0px`,
    });
    observer.observe(el);
    return () => observer.disconnect();
  }, [ref, seen]);
  return seen;
}

/** One ECharts instance, sized by its box, drawn once it nears the view and redrawn when the option changes. */
export function EChart({ option, style, notMerge = true, label }: Props) {
  const box = useRef<HTMLDivElement>(null);
  const chart = useRef<EChartsType | null>(null);
  const seen = useSeen(box);
  // The theme of the option last handed over; the box names it once that option is drawn.
  const theme = useThemeStore((t) => t.theme);
  const drawing = useRef(theme);

  useEffect(() => {
    if (!seen) return;
    const el = box.current!;
    const instance = echarts.init(el, null, { renderer: 'canvas' });
    chart.current = instance;
    instance.on('finished', () => el.setAttribute('data-chart-drawn', drawing.current));
    const observer = new ResizeObserver(() => instance.resize());
    observer.observe(el);
    return () => {
      observer.disconnect();
      instance.dispose();
      chart.current = null;
    };
  }, [seen]);

  useEffect(() => {
    drawing.current = theme;
    chart.current?.setOption(option, { notMerge });
  }, [option, notMerge, theme, seen]);

  return <div ref={box} className="echart" style={style} role="img" aria-label={label} />;
}
