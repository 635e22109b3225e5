#include "screens/review.h"

void ShowReview() {}
