// "No prior work experience": re-saves the whole profile with the new value.
import { useQueryClient } from '@tanstack/react-query';
import { useMutation } from '../../../shared/query/mutation';
import { failureTextOrUnknown } from '../../../shared/api/errorText';
import { profileQueryOptions, refreshAfterProfileSave, resaveProfileBody, saveProfile, useProfileRecord } from '../../../shared/domain/profile';
import { readFresh } from '../../../shared/query/fresh';
import { addToast } from '../../../shared/toasts/store';
import { ReadBlock } from '../../../shared/components/ReadState';

export function NoPriorExperience() {
  const client = useQueryClient();
  const profile = useProfileRecord();
  const save = useMutation({
    // The write takes the whole record: the profile as stored now, with the one change.
    mutationFn: async (value: boolean) => saveProfile(resaveProfileBody(await readFresh(client, profileQueryOptions), { noPriorExperience: value })),
    onSuccess: (_a, value) => {
      addToast('success', value ? 'Marked: no prior experience' : 'Updated');
      void refreshAfterProfileSave(client);
    },
    onError: (e) => addToast('error', `Could not update: ${failureTextOrUnknown(e)}`),
  });
  const checked = profile.data?.no_prior_experience === true;
  // The box stands for a stored answer: unchecked is not a guess it may show while the profile is unread.
  return (
    <ReadBlock read={profile} what="your profile">
      {() => (
        <label className="check no-prior">
          <input
            type="checkbox"
            checked={save.isPending ? save.variables : checked}
            disabled={save.isPending}
            onChange={(e) => save.mutate(e.target.checked)}
          />
          I have no prior work experience (first job)
        </label>
      )}
    </ReadBlock>
  );
}
