// Scheduling's calls: the schedules, a board's save and today's sessions.
import { useQuery } from '@tanstack/react-query';
import { apiClient } from '../../shared/api/client';
import { readSchedules, readSessions, type ScheduleBody } from './logic';

const MINUTE = 60_000;

export const scheduleKeys = {
  schedules: ['automation', 'schedules'] as const,
  sessionsToday: ['jobs', 'sessions', 'today'] as const,
};

export const schedulesQuery = {
  queryKey: scheduleKeys.schedules,
  queryFn: async ({ signal }: { signal?: AbortSignal }) => readSchedules(await apiClient.get('/api/schedule', { signal })),
};

export const useSchedules = () => useQuery({ ...schedulesQuery, refetchInterval: MINUTE });

export const useSessionsToday = () =>
  useQuery({
    queryKey: scheduleKeys.sessionsToday,
    queryFn: async ({ signal }) => readSessions(await apiClient.get('/api/jobs/sessions/today', { signal })),
    refetchInterval: MINUTE,
  });

export const saveSchedule = (body: ScheduleBody) => apiClient.post('/api/schedule', body);
