import type { EChartsCoreOption, EChartsType } from 'echarts/core';
import { useEffect, useRef, type CSSProperties } from 'react';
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

/** One ECharts instance, sized by its box and redrawn when the option changes. */
export function EChart({ option, style, notMerge = true, label }: Props) {
  const box = useRef<HTMLDivElement>(null);
  const chart = useRef<EChartsType | null>(null);
  // The theme of the option last handed over; the box names it once that option is drawn.
  const theme = useThemeStore((t) => t.theme);
  const drawing = useRef(theme);

  useEffect(() => {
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
  }, []);

  useEffect(() => {
    drawing.current = theme;
    chart.current?.setOption(option, { notMerge });
  }, [option, notMerge, theme]);

  return <div ref={box} className="echart" style={style} role="img" aria-label={label} />;
}
