import { useNavigate } from 'react-router-dom';
import { KeptFactsTag, ReadBlock } from '../../../shared/components/ReadState';
import { useAnswerCheck } from '../../../shared/domain/answerCheck';
import { answerCheckText } from './logic';

/** Form answers the AI flagged; hidden while nothing is flagged. */
export function AnswerCheckPanel() {
  const navigate = useNavigate();
  const check = useAnswerCheck();
  const { data } = check;
  if (!data) {
    return (
      <ReadBlock read={check} what="the answer check">
        {() => null}
      </ReadBlock>
    );
  }
  const shown = answerCheckText(data.counts.wrong, data.counts.check);
  if (!shown) return null;
  return (
    <section className="dash-panel dash-panel--sky" aria-labelledby="answer-check-title">
      <span className="banner-head">
        <span className="banner-kicker">Answer check</span>
        <KeptFactsTag facts={[{ what: 'the answer check', read: check }]} />
      </span>
      <div className="dash-panel-row">
        <div>
          <h2 id="answer-check-title" className="dash-panel-title">
            {shown.title}
          </h2>
          <p className="dash-panel-text">{shown.text}</p>
        </div>
        <button type="button" className="button" onClick={() => navigate('/assistant?tab=review')}>
          Review them
        </button>
      </div>
    </section>
  );
}
