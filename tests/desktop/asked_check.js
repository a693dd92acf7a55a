// The question the previous run noted before it ended (close_busy_check.js).
return localStorage.getItem('ormavel-smoke-asked');
