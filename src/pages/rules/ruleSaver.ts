// Per-rule saving: each change restarts a short timer for that rule alone; a
// rule's saves go out one after another, in the order they were made.

export interface RuleSaverOptions<R> {
  send: (rule: R) => Promise<unknown>;
  delayMs?: number;
  /** A timed save failed. */
  onError?: (error: unknown, rule: R) => void;
  /** A timed save succeeded. */
  onSaved?: (rule: R) => void;
  /** The edited marks changed. */
  onChange?: () => void;
}

export class RuleSaver<R extends { id: string }> {
  private readonly timers = new Map<string, ReturnType<typeof setTimeout>>();
  private readonly latest = new Map<string, R>();
  private readonly chains = new Map<string, Promise<unknown>>();
  private readonly versions = new Map<string, number>();
  private readonly marks = new Set<string>();
  private readonly refused = new Set<string>();

  constructor(private readonly options: RuleSaverOptions<R>) {}

  get edited(): ReadonlySet<string> {
    return this.marks;
  }

  /** The rules whose latest save failed: what is on screen is not what is stored. */
  get failed(): ReadonlySet<string> {
    return this.refused;
  }

  /** A change to a saved rule: marks it and (re)starts its timer. */
  change(rule: R): void {
    this.latest.set(rule.id, rule);
    this.versions.set(rule.id, (this.versions.get(rule.id) ?? 0) + 1);
    this.mark(rule.id, true);
    this.setFailed(rule.id, false);
    this.stopTimer(rule.id);
    this.timers.set(
      rule.id,
      setTimeout(() => {
        this.timers.delete(rule.id);
        this.queue(rule.id).then(
          (sent) => this.options.onSaved?.(sent),
          (error) => this.options.onError?.(error, this.latest.get(rule.id)!),
        );
      }, this.options.delayMs ?? 300),
    );
  }

  /** Sends a rule now, after any save of it already under way; a pending timer is dropped. */
  saveNow(rule: R): Promise<R> {
    this.latest.set(rule.id, rule);
    this.versions.set(rule.id, (this.versions.get(rule.id) ?? 0) + 1);
    this.stopTimer(rule.id);
    this.setFailed(rule.id, false);
    return this.queue(rule.id);
  }

  /** Sends every pending change at once (leaving the page). */
  flushAll(): Promise<unknown> {
    const pending = [...this.timers.keys()];
    for (const id of pending) this.stopTimer(id);
    return Promise.allSettled(
      pending.map((id) =>
        this.queue(id).catch((error) => {
          this.options.onError?.(error, this.latest.get(id)!);
        }),
      ),
    );
  }

  /** Forgets a rule (it was deleted): no timer, no mark. */
  forget(id: string): void {
    this.stopTimer(id);
    this.latest.delete(id);
    this.mark(id, false);
    this.setFailed(id, false);
  }

  /** Whether a save of this rule is waiting for its timer. */
  pending(id: string): boolean {
    return this.timers.has(id);
  }

  private queue(id: string): Promise<R> {
    const version = this.versions.get(id) ?? 0;
    const prior = this.chains.get(id) ?? Promise.resolve();
    const run = prior
      .catch(() => undefined)
      .then(async () => {
        const rule = this.latest.get(id)!;
        const newest = () => this.versions.get(id) === version && !this.timers.has(id);
        try {
          await this.options.send(rule);
        } catch (error) {
          if (newest()) this.setFailed(id, true);
          throw error;
        }
        // Keep the mark while a newer change is waiting or under way.
        if (newest()) this.mark(id, false);
        return rule;
      });
    this.chains.set(id, run);
    void run.finally(() => {
      if (this.chains.get(id) === run) this.chains.delete(id);
    }).catch(() => undefined);
    return run;
  }

  private stopTimer(id: string): void {
    const t = this.timers.get(id);
    if (t !== undefined) clearTimeout(t);
    this.timers.delete(id);
  }

  private mark(id: string, on: boolean): void {
    this.flip(this.marks, id, on);
  }

  private setFailed(id: string, on: boolean): void {
    this.flip(this.refused, id, on);
  }

  private flip(set: Set<string>, id: string, on: boolean): void {
    const had = set.has(id);
    if (on) set.add(id);
    else set.delete(id);
    if (had !== on) this.options.onChange?.();
  }
}
