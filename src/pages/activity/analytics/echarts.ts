// ECharts with only what the charts draw with.
import { BarChart, FunnelChart, HeatmapChart, LineChart } from 'echarts/charts';
import {
  CalendarComponent,
  GridSimpleComponent,
  LegendPlainComponent,
  TooltipComponent,
  VisualMapContinuousComponent,
} from 'echarts/components';
import * as echarts from 'echarts/core';
import { CanvasRenderer } from 'echarts/renderers';

echarts.use([
  LineChart,
  BarChart,
  FunnelChart,
  HeatmapChart,
  GridSimpleComponent,
  CalendarComponent,
  TooltipComponent,
  LegendPlainComponent,
  VisualMapContinuousComponent,
  CanvasRenderer,
]);

export { echarts };
