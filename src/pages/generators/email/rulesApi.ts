// Reply rules through the shared rule-store client.
import { useIsMutating, useQuery, useQueryClient } from '@tanstack/react-query';
import {
  createResponseRule,
  deleteResponseRule,
  fetchResponseRules,
  refreshResponseRules,
  reorderResponseRules,
  responseRuleKeys,
  updateResponseRule,
} from '../../../shared/domain/responseRules';
import { useMutation } from '../../../shared/query/mutation';
import { readReplyRules, ruleBody, sortRules, type ReplyRule, type RuleForm, type RuleMove } from './rules';

const ruleCall = { mutationKey: ['response-rules'], meta: { handlesError: true } } as const;

/** The reply rules, lowest priority first. */
export function useReplyRules() {
  return useQuery({
    queryKey: responseRuleKeys.replies,
    queryFn: async ({ signal }) => sortRules(readReplyRules(await fetchResponseRules(signal))),
  });
}

/** True while any rule call runs. */
export const useRuleCallRunning = (): boolean => useIsMutating({ mutationKey: ['response-rules'] }) > 0;

export function useRuleActions() {
  const client = useQueryClient();
  const refresh = () => refreshResponseRules(client);
  const add = useMutation({ ...ruleCall, mutationFn: (form: RuleForm) => createResponseRule(ruleBody(form)), onSuccess: refresh });
  const update = useMutation({
    ...ruleCall,
    mutationFn: ({ id, form }: { id: number; form: RuleForm }) => updateResponseRule(id, ruleBody(form)),
    onSuccess: refresh,
  });
  const toggle = useMutation({
    ...ruleCall,
    mutationFn: (rule: ReplyRule) => updateResponseRule(rule.id, { is_active: !rule.active }),
    onSuccess: refresh,
  });
  const remove = useMutation({ ...ruleCall, mutationFn: (id: number) => deleteResponseRule(id), onSuccess: refresh });
  // Only reply rules are sent to the reorder call; then the moved pair's priorities.
  // A move that failed half-way is shown as the store now has it.
  const move = useMutation({
    ...ruleCall,
    mutationFn: async (m: RuleMove) => {
      await reorderResponseRules(m.order);
      for (const { id, priority } of m.priorities) await updateResponseRule(id, { priority });
    },
    onSettled: refresh,
  });
  return { add, update, toggle, remove, move };
}
