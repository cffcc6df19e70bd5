// The dashboard's own reads: which boards lack job titles and which sessions expired.
export function register(router, state) {
  router.get('/api/system/signin-needed', () => ({ platforms: [...state.boardConfig.signinNeeded] }));
}
