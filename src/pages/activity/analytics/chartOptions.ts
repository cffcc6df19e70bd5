// ECharts options of the charts, built from plain data and the palette's colours.
import type { EChartsCoreOption } from 'echarts/core';
import type { FunnelStep } from '../../../shared/domain/pipeline';
import { wholePercent } from '../../../shared/domain/pipeline';
import type { Bar, DatedValue, HeatDay, Reason } from './chartData';
import { heatmapRange } from './chartData';

export const CHART_FONT = '"Lora", Georgia, serif';

export interface ChartColours {
  applied: string;
  failed: string;
  pending: string;
  skipped: string;
  total: string;
  series: string[];
  text: string;
  tooltipBg: string;
  tooltipBorder: string;
  secondary: string;
  axisLine: string;
  splitLine: string;
  heading: string;
  strongBorder: string;
  heatLow: string;
  funnel: Record<FunnelStep['id'], string>;
}

/** Reads every colour from the palette, each with its fallback when the property is empty. */
export function readChartColours(read: (property: string) => string): ChartColours {
  const c = (property: string, fallback: string) => read(property).trim() || fallback;
  const secondaryText = c('--text-secondary', '#6b6b6b');
  return {
    applied: c('--sage', '#3d8b6e'),
    failed: c('--clay', '#c06848'),
    pending: c('--amber', '#F0E442'),
    skipped: c('--text-tertiary', '#999999'),
    total: c('--sky', '#0072B2'),
    series: ['--chart-1', '--chart-2', '--chart-3', '--chart-4', '--chart-5', '--chart-6'].map((p) => read(p).trim()).filter(Boolean),
    text: c('--text-primary', '#1a2340'),
    tooltipBg: c('--bg-surface', '#ffffff'),
    tooltipBorder: c('--border-default', '#d9d0c0'),
    secondary: c('--text-secondary', '#525d7a'),
    axisLine: c('--border-default', '#d9d0c0'),
    splitLine: c('--border-subtle', '#e6dfd2'),
    heading: c('--text-heading', '#12192d'),
    strongBorder: c('--border-strong', '#c8c2b4'),
    heatLow: c('--heatmap-low', '#eee'),
    funnel: {
      applied: secondaryText,
      responded: c('--sky', '#0072B2'),
      interviewed: c('--amber', '#F0E442'),
      offer: c('--sage', '#3d8b6e'),
      landed: c('--sage', '#3d8b6e'),
    },
  };
}

// ---- Tooltips ------------------------------------------------------------

const ESCAPES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

/** Text made safe to put into a tooltip's HTML. */
export const escapeHtml = (s: string): string => s.replace(/[&<>"']/g, (ch) => ESCAPES[ch]);

/** A tooltip value: "—" when absent, empty or a lone hyphen; a list counts by its last element. */
export function tooltipValue(value: unknown, suffix = ''): string {
  const v = Array.isArray(value) ? value[value.length - 1] : value;
  if (v === undefined || v === null || v === '' || v === '-') return '—';
  return escapeHtml(String(v)) + suffix;
}

interface TooltipParam {
  name?: string;
  axisValueLabel?: string;
  seriesName?: string;
  marker?: string;
  value?: unknown;
  dataIndex?: number;
}

/** Category on the first line, then one line per series: marker, name, colon, value in bold. */
export function axisTooltip(suffix = '') {
  return (raw: TooltipParam | TooltipParam[]): string => {
    const params = Array.isArray(raw) ? raw : [raw];
    if (params.length === 0) return '';
    const head = escapeHtml(String(params[0].axisValueLabel ?? params[0].name ?? ''));
    const lines = params.map((p) => `${p.marker ?? ''}${escapeHtml(String(p.seriesName ?? ''))}: <b>${tooltipValue(p.value, suffix)}</b>`);
    return [head, ...lines].join('<br/>');
  };
}

/** The item's name, a colon and its value. */
export function itemTooltip(suffix = '') {
  return (p: TooltipParam): string => `${escapeHtml(String(p.name ?? ''))}: <b>${tooltipValue(p.value, suffix)}</b>`;
}

// ---- Shared pieces -------------------------------------------------------

function base(c: ChartColours, tooltip: object): EChartsCoreOption {
  return {
    backgroundColor: 'transparent',
    color: c.series.length ? c.series : undefined,
    textStyle: { fontFamily: CHART_FONT, fontSize: 12, color: c.text },
    animationDuration: 300,
    tooltip: {
      confine: true,
      backgroundColor: c.tooltipBg,
      borderColor: c.tooltipBorder,
      textStyle: { color: c.text, fontFamily: CHART_FONT, fontSize: 12 },
      ...tooltip,
    },
  };
}

const axisText = (c: ChartColours, extra: object = {}) => ({ color: c.secondary, fontFamily: CHART_FONT, fontSize: 12, ...extra });

function categoryAxis(c: ChartColours, labels: string[], extra: object = {}, labelExtra: object = {}) {
  return {
    type: 'category',
    data: labels,
    axisLine: { lineStyle: { color: c.axisLine } },
    axisTick: { show: false },
    axisLabel: axisText(c, { hideOverlap: true, ...labelExtra }),
    ...extra,
  };
}

function valueAxis(c: ChartColours, extra: object = {}, labelExtra: object = {}) {
  return {
    type: 'value',
    axisLine: { show: false },
    axisLabel: axisText(c, labelExtra),
    splitLine: { lineStyle: { color: c.splitLine } },
    minInterval: 1,
    ...extra,
  };
}

/** Every category label shown; turned when there are too many to sit side by side. */
export const categoryLabels = (count: number) => ({ interval: 0, hideOverlap: false, ...(count > 5 ? { rotate: 30 } : {}) });

const percentAxis = (c: ChartColours) => valueAxis(c, { min: 0, max: 100, minInterval: 0 }, { formatter: '{value}%' });

const GRID = { left: 12, right: 16, top: 24, bottom: 8, containLabel: true };
const LEGEND_GRID = { ...GRID, top: 40 };

function legend(c: ChartColours) {
  return { top: 4, left: 'center', itemWidth: 12, itemHeight: 10, textStyle: axisText(c) };
}

// ---- Charts --------------------------------------------------------------

export function lineOption(
  c: ChartColours,
  points: readonly DatedValue[],
  { name, area = false, percent = false }: { name: string; area?: boolean; percent?: boolean },
): EChartsCoreOption {
  return {
    ...base(c, { trigger: 'axis', formatter: axisTooltip(percent ? '%' : '') }),
    grid: GRID,
    xAxis: categoryAxis(c, points.map((p) => p.date), { boundaryGap: false }),
    yAxis: percent ? percentAxis(c) : valueAxis(c),
    series: [
      {
        type: 'line',
        name,
        smooth: true,
        showSymbol: false,
        data: points.map((p) => p.value),
        lineStyle: { color: c.applied, width: 2 },
        itemStyle: { color: c.applied },
        ...(area ? { areaStyle: { color: c.applied, opacity: 0.25 } } : {}),
      },
    ],
  };
}

/** Vertical bars of one series; each bar may carry its own colour. */
export function barOption(
  c: ChartColours,
  bars: readonly Bar[],
  { name, color, percent = false, labelInterval }: { name: string; color: string | string[]; percent?: boolean; labelInterval?: number },
): EChartsCoreOption {
  return {
    ...base(c, { trigger: 'axis', axisPointer: { type: 'shadow' }, formatter: axisTooltip(percent ? '%' : '') }),
    grid: GRID,
    xAxis: categoryAxis(
      c,
      bars.map((b) => b.label),
      {},
      labelInterval === undefined ? categoryLabels(bars.length) : { interval: labelInterval, hideOverlap: false },
    ),
    yAxis: percent ? percentAxis(c) : valueAxis(c),
    series: [
      {
        type: 'bar',
        name,
        barMaxWidth: 48,
        data: bars.map((b, i) => ({ value: b.value, itemStyle: { color: Array.isArray(color) ? color[i % color.length] : color } })),
      },
    ],
  };
}

export interface BarSeries {
  name: string;
  color: string;
  values: number[];
}

/** Grouped bars with the legend on top. */
export function groupedBarOption(c: ChartColours, categories: readonly string[], series: readonly BarSeries[]): EChartsCoreOption {
  return {
    ...base(c, { trigger: 'axis', axisPointer: { type: 'shadow' }, formatter: axisTooltip() }),
    legend: legend(c),
    grid: LEGEND_GRID,
    xAxis: categoryAxis(c, [...categories], {}, categoryLabels(categories.length)),
    yAxis: valueAxis(c),
    series: series.map((s) => ({ type: 'bar', name: s.name, barMaxWidth: 48, data: s.values, itemStyle: { color: s.color } })),
  };
}

/** Left margins of the horizontal category charts; labels are cut 12 px short of them. */
export const LABEL_MARGINS = { reasons: 130, job_titles: 150, companies: 120, locations: 160 } as const;

/** Horizontal bars, first row on top, every label shown at 11 px and cut with "…" to fit the margin. */
export function horizontalBarOption(
  c: ChartColours,
  bars: readonly Bar[],
  { name, color, margin, tooltip }: { name: string; color: string; margin: number; tooltip?: (p: TooltipParam[]) => string },
): EChartsCoreOption {
  return {
    ...base(c, { trigger: 'axis', axisPointer: { type: 'shadow' }, formatter: tooltip ?? axisTooltip() }),
    grid: { left: margin, right: 24, top: 12, bottom: 24, containLabel: false },
    xAxis: valueAxis(c),
    yAxis: categoryAxis(
      c,
      bars.map((b) => b.label),
      { inverse: true },
      { interval: 0, hideOverlap: false, fontSize: 11, width: margin - 12, overflow: 'truncate', ellipsis: '…' },
    ),
    series: [{ type: 'bar', name, barMaxWidth: 20, data: bars.map((b) => b.value), itemStyle: { color } }],
  };
}

/** The reasons tooltip: reason and count in bold, then each example after a bullet. */
export function reasonsTooltip(reasons: readonly Reason[]) {
  return (raw: TooltipParam | TooltipParam[]): string => {
    const p = Array.isArray(raw) ? raw[0] : raw;
    const r = p && p.dataIndex !== undefined ? reasons[p.dataIndex] : undefined;
    if (!r) return '';
    const examples = r.examples.map((e) => `<br/>• ${escapeHtml(e)}`).join('');
    return `${escapeHtml(r.reason)}: <b>${tooltipValue(r.count)}</b>${examples}`;
  };
}

/** The funnel's right margin: room for the longest label ("<name>  <count>") at 7 px a character. */
export function funnelRightMargin(steps: readonly Pick<FunnelStep, 'label' | 'count'>[]): number {
  const longest = Math.max(0, ...steps.map((s) => `${s.label}  ${s.count}`.length));
  return Math.max(132, 12 + 7 * longest + 8);
}

export function funnelTooltip(steps: readonly FunnelStep[]) {
  return (p: TooltipParam): string => {
    const step = p.dataIndex !== undefined ? steps[p.dataIndex] : undefined;
    const head = itemTooltip()(p);
    return step && step.conversion !== null ? `${head}<br/>${wholePercent(step.conversion)}% of the previous stage` : head;
  };
}

/** Layers in step order from 10 % to 100 % wide, the widest at the first step's count. */
export function funnelOption(c: ChartColours, steps: readonly FunnelStep[]): EChartsCoreOption {
  return {
    ...base(c, { trigger: 'item', formatter: funnelTooltip(steps) }),
    series: [
      {
        type: 'funnel',
        sort: 'none',
        left: 16,
        right: funnelRightMargin(steps),
        top: 16,
        bottom: 16,
        min: 0,
        max: steps[0]?.count ?? 0,
        minSize: '10%',
        maxSize: '100%',
        gap: 2,
        funnelAlign: 'center',
        label: {
          position: 'right',
          formatter: (p: { dataIndex: number }) => `{name|${steps[p.dataIndex].label}}  {count|${steps[p.dataIndex].count}}`,
          rich: {
            name: { color: c.secondary, fontWeight: 500, fontFamily: CHART_FONT, fontSize: 12 },
            count: { color: c.heading, fontWeight: 700, fontFamily: CHART_FONT, fontSize: 12 },
          },
        },
        labelLine: { show: true, length: 12, lineStyle: { color: c.strongBorder } },
        data: steps.map((s) => ({ name: s.label, value: s.count, itemStyle: { color: c.funnel[s.id] } })),
      },
    ],
  };
}

/** A calendar from the first to the last day present, 18 px rows, the scale below it. */
export function heatmapOption(c: ChartColours, days: readonly HeatDay[]): EChartsCoreOption {
  const range = heatmapRange(days);
  return {
    ...base(c, {
      trigger: 'item',
      formatter: (p: TooltipParam) => {
        const [day, count] = Array.isArray(p.value) ? p.value : [];
        return `${escapeHtml(String(day ?? ''))}: ${tooltipValue(count)} applications`;
      },
    }),
    calendar: {
      range: range ? [range.from, range.to] : undefined,
      top: 40,
      left: 40,
      right: 16,
      cellSize: ['auto', 18],
      yearLabel: { show: false },
      dayLabel: { color: c.secondary, fontFamily: CHART_FONT, fontSize: 11 },
      monthLabel: { color: c.secondary, fontFamily: CHART_FONT, fontSize: 11 },
      itemStyle: { color: 'transparent', borderColor: c.splitLine },
      splitLine: { lineStyle: { color: c.axisLine } },
    },
    visualMap: {
      type: 'continuous',
      min: 0,
      max: range?.max ?? 1,
      orient: 'horizontal',
      left: 'center',
      bottom: 8,
      calculable: false,
      text: [String(range?.max ?? 1), '0'],
      itemHeight: 120,
      inRange: { color: [c.heatLow, c.applied] },
      textStyle: axisText(c),
    },
    series: [{ type: 'heatmap', coordinateSystem: 'calendar', data: days.map((d) => [d.day, d.count]) }],
  };
}
